// The program's version string.
namespace Orka::App {
const char* const kVersion = "0.1";
}
