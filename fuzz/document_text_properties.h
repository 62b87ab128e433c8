// What the JSON form of documents must keep, checked by its fuzz target on
// every input and by the tools' tests on the committed corpus. An input is
// taken both ways:
// - as a document: when its records read, their text reads back into
//   records that write the very same bytes;
// - as a text: when it reads into records, those records written, read and
//   turned into text again give a text that reads back to the same bytes
//   and the same text (a fixed point after one round).
// Each returns what went wrong, or nothing.
#pragma once

#include <optional>
#include <sstream>
#include <string>

#include "demo/document_records.h"
#include "tools/mosa_doc/document_json.h"

namespace Mosa::FuzzProperties {

inline std::optional<std::string> WriteRecordsToBytes(const DocumentRecords& records) {
  std::ostringstream out(std::ios::binary);
  if (!WriteDocumentRecords(out, records)) return std::nullopt;
  return out.str();
}

inline bool ReadRecordsFromBytes(const std::string& bytes, DocumentRecords* records) {
  std::istringstream in(bytes, std::ios::binary);
  return ReadDocumentRecords(in, *records, nullptr);
}

inline std::optional<std::string> DocumentComesBackFromItsText(const std::string& bytes) {
  DocumentRecords records;
  if (!ReadRecordsFromBytes(bytes, &records)) return std::nullopt;
  const std::string text = DocumentText::ToJson(records);
  DocumentRecords back;
  std::string error;
  if (!DocumentText::FromJson(text, &back, &error)) return "its text does not read: " + error;
  const std::optional<std::string> again = WriteRecordsToBytes(back);
  if (!again) return std::string("the records of its text do not write");
  if (*again != bytes) return std::string("its text gives other bytes");
  return std::nullopt;
}

inline std::optional<std::string> TextReachesAFixedPoint(const std::string& text) {
  DocumentRecords records;
  std::string error;
  if (!DocumentText::FromJson(text, &records, &error)) return std::nullopt;
  const std::optional<std::string> bytes = WriteRecordsToBytes(records);
  if (!bytes) return std::string("the records of the text do not write");
  DocumentRecords read;
  if (!ReadRecordsFromBytes(*bytes, &read)) return std::string("the written document does not read");
  const std::string second = DocumentText::ToJson(read);
  DocumentRecords again;
  if (!DocumentText::FromJson(second, &again, &error)) return "the second text does not read: " + error;
  const std::optional<std::string> secondBytes = WriteRecordsToBytes(again);
  if (!secondBytes || *secondBytes != *bytes) return std::string("the second text gives other bytes");
  DocumentRecords third;
  if (!ReadRecordsFromBytes(*secondBytes, &third) || DocumentText::ToJson(third) != second)
    return std::string("the third text differs from the second");
  return std::nullopt;
}

}  // namespace Mosa::FuzzProperties
