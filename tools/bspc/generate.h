// Generated plans for benchmarks: a walled field of pillars of many shapes around the start.
#pragma once
#include <cstdint>
#include <string>

// A plan of about `walls` walls (at least 4): one rectangular room of
// 100-unit cells with a pillar in every cell but the start's, (50, 50).
// The same arguments always give the same plan.
std::string generatePlan(int64_t walls, uint64_t seed = 1);
