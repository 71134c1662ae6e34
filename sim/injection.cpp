/*
 * Gives the raw bytes for each injection kind. The unterminated one has no end byte, so a receiver
 * that cuts at end bytes joins it to whatever follows.
 */
#include "sim/injection.h"

#include "sim/wire.h"

namespace tickwell::sim {

std::string InjectionBytes(Injection injection) {
  switch (injection) {
    case Injection::kStatusFrame:
      return std::string("00gq") + SmallNumberByte(1) + kEndByte;
    case Injection::kGarbageFrame:
      return std::string("01zz") + kEndByte;
    case Injection::kUnterminatedFrame:
      return "01zq";
    case Injection::kOversizeFrame:
      return std::string(130, 'x') + kEndByte;
  }
  return {};
}

}  // namespace tickwell::sim
