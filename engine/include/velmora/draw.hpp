// A text drawing of a circuit or program, one line per qubit.
#pragma once

#include <string>

#include "velmora/program.hpp"

namespace velmora {

std::string draw(const Program& program);

}  // namespace velmora
