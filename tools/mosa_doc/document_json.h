// The text form of a demo document: its records as JSON (groups with their
// effects, operators, mesh and texture objects with their stacks, curves
// with their key points; parameters with their values or references), and
// back. Converting a document to text and the text back gives the same
// bytes: floats are written so that they read back to the same single,
// and what JSON cannot hold as it is (strings that are not UTF-8,
// infinities and NaNs, bool bytes other than 0 and 1) has a form of its
// own, described in docs/formats.md.
#pragma once

#include <string>

#include "demo/document_records.h"

namespace Mosa::DocumentText {

// The records as indented JSON, ending with a line feed.
std::string ToJson(const DocumentRecords& records);

// Reads the JSON text into records. False with *error set to one line that
// names the line of the text and the field ("line 12: groups[0].effects[1]
// .start: a number is needed") when the text is no JSON or does not
// describe a document.
bool FromJson(const std::string& text, DocumentRecords* records, std::string* error);

}  // namespace Mosa::DocumentText
