#pragma once
// Runs every procedural routine of the legacy tolerancing reader on every element of a model and answers a
// transcript of the results (codes, outputs, stack contents). Stacks returned are freed.
#include <cstdint>
#include <string>

std::string TpsLgvExerciseModel(int32_t slot);
