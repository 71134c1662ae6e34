/*
 * Declares the lookup from an injection kind to its raw bytes.
 */
#pragma once

#include <string>

#include "sim/types.h"

namespace tickwell::sim {

std::string InjectionBytes(Injection injection);

}  // namespace tickwell::sim
