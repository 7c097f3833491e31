// Writes test inputs for the asset loaders into gtest's scratch folder.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

// The path of a file "assets_PID_NAME" holding the bytes. The process id
// keeps test processes running side by side (and other checkouts' test
// runs, since the folder is /tmp) off each other's files.
inline std::string writeTemp(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = ::testing::TempDir() + "assets_" + std::to_string(getpid()) + "_" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}
