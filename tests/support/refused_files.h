// Names a document may hold that a reader must refuse before reading a
// byte: a FIFO holding a whole good file (held open, so a reader that
// opens it anyway does not block but reads it and succeeds; see
// held_fifo.h), a device that never ends, and a sparse regular file one
// byte over the reader's limit. Each case comes with the line the refusal
// puts on the debug output.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/regular_file.h"
#include "tests/support/held_fifo.h"

namespace Mosa::Testing {

struct RefusedFile {
  std::string name;  // what the case is, for the test's trace
  std::string path;
  std::string line;  // the refusal on the debug output
};

class RefusedFiles {
 public:
  // Makes the FIFO and the oversized file in folder, both named with
  // extension (".fx", ".ksc", ...); device is the endless one to name.
  RefusedFiles(const std::string& folder, const std::string& extension,
               const std::string& goodBytes, const Orka::Platform::FileKind& kind,
               const std::string& device)
      : fifo_(folder + "/pipe" + extension, std::chrono::seconds(3)) {
    const std::string kindName(kind.name);
    ready_ = fifo_.IsOpen() && fifo_.Write(goodBytes);
    const std::string large = folder + "/large" + extension;
    std::ofstream(large, std::ios::binary).close();
    std::error_code error;
    std::filesystem::resize_file(large, kind.maxBytes + 1, error);  // sparse: no blocks written
    ready_ = ready_ && !error;
    cases_ = {
        {"fifo", fifo_.Path(),
         "ERROR: " + kindName + " " + fifo_.Path() + " is not a regular file (a FIFO); not read\n"},
        {"device", device,
         "ERROR: " + kindName + " " + device + " is not a regular file (a character device); not read\n"},
        {"too large", large,
         "ERROR: " + kindName + " " + large + " is too large: " + std::to_string(kind.maxBytes + 1) +
             " bytes, at most " + std::to_string(kind.maxBytes) + "; not read\n"},
    };
  }

  // False when the FIFO or the large file could not be made.
  bool Ready() const { return ready_; }
  const std::vector<RefusedFile>& Cases() const { return cases_; }

 private:
  HeldFifo fifo_;
  bool ready_ = false;
  std::vector<RefusedFile> cases_;
};

}  // namespace Mosa::Testing
