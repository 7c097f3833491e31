// Writes test inputs for the asset loaders into a scratch folder of the
// test program's own.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch.h"

// The program's folder for its inputs, made on first use and removed with
// everything in it when the program ends, passed or failed.
inline const std::string& tempFolder()
{
    static const fixture::ScratchDir folder(fixture::ScratchDir::Enter::later);
    return folder.path();
}

// The path of a file of that name in tempFolder(), holding the bytes.
inline std::string writeTemp(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = tempFolder() + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}
