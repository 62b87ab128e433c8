// mosa-doc: the text form of demo documents.
//
//   mosa-doc to-text demo.dem > demo.json
//   mosa-doc to-binary demo.json demo.dem
//
// to-text writes the document's records as JSON to standard output;
// to-binary reads such a text and writes the document, replacing the file
// only once the whole document is written. A document converted to text
// and back is the same, byte for byte. The tool works on the records as
// they stand in the file: it builds no effects, so it converts documents
// whose classes this program does not know as well. Exit code 0 on
// success, 1 when a file cannot be read or written or does not convert
// (the reason on standard error: the path, and the line and field of a
// text), 2 for a wrong command line.
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo_document.h"
#include "demo/document_records.h"
#include "platform/files/replace_file.h"
#include "platform/regular_file.h"
#include "tools/mosa_doc/document_json.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

// Texts are at most as large as documents, many times over: a document
// of 256 MiB would not be edited by hand.
constexpr Orka::Platform::FileKind kTextFile{"document text", uint64_t{1} << 30};

std::string Usage(const std::string& program) {
  return "Usage: " + program + " to-text DOCUMENT        (JSON on standard output)\n"
         "       " + program + " to-binary TEXT DOCUMENT\n"
         "Converts a demo document to its JSON text form and back; a round trip\n"
         "gives the same bytes.\n";
}

int Fail(const std::string& program, const std::string& path, const std::string& message) {
  std::cerr << program << ": " << path << ": " << message << "\n";
  return kFailed;
}

int ToText(const std::string& program, const std::string& path) {
  std::optional<std::string> bytes = Orka::Platform::ReadRegularFile(path, Mosa::kDocumentFile);
  if (!bytes) return Fail(program, path, "cannot read the document");
  std::istringstream in(std::move(*bytes), std::ios::binary);
  Mosa::DocumentRecords records;
  Mosa::RecordsStop stop;
  if (!Mosa::ReadDocumentRecords(in, records, &stop)) {
    return Fail(program, path,
                "the document ends early, in " + stop.where + " at byte " +
                    std::to_string(stop.offset) + "; nothing written");
  }
  std::cout << Mosa::DocumentText::ToJson(records);
  std::cout.flush();
  return std::cout ? 0 : Fail(program, "standard output", "cannot write");
}

int ToBinary(const std::string& program, const std::string& textPath,
             const std::string& documentPath) {
  std::optional<std::string> text = Orka::Platform::ReadRegularFile(textPath, kTextFile);
  if (!text) return Fail(program, textPath, "cannot read the text");
  Mosa::DocumentRecords records;
  std::string error;
  if (!Mosa::DocumentText::FromJson(*text, &records, &error)) return Fail(program, textPath, error);
  std::ostringstream out(std::ios::binary);
  if (!Mosa::WriteDocumentRecords(out, records) ||
      !Orka::Platform::ReplaceFile(documentPath, out.view())) {
    return Fail(program, documentPath, "cannot write the document");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = "mosa-doc";
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << Usage(program);
    return 0;
  }
  if (args.size() == 2 && args[0] == "to-text") return ToText(program, args[1]);
  if (args.size() == 3 && args[0] == "to-binary") return ToBinary(program, args[1], args[2]);
  std::cerr << Usage(program);
  return kUsageError;
}
