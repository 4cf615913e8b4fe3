#pragma once
// The check the writer and the reader make of the arguments given for an operation's parameters.
#include <cstddef>
#include <string>

#include "soap/types.h"

namespace kevra::soap::detail {

// One argument per parameter of `op`.
inline void checkArgs(const OperationInfo& op, std::size_t given) {
  if (given != op.paramCount)
    throw Error(std::string("operation ") + op.name + " takes " + std::to_string(op.paramCount) +
                " arguments, " + std::to_string(given) + " given");
}

}  // namespace kevra::soap::detail
