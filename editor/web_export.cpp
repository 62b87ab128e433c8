// The web export: which files a demo needs, and the folder that plays it.
#include "editor/web_export.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include "demo/demo_document.h"
#include "demo/document_records.h"
#include "demo/sync.h"
#include "editor/effect_file_copy.h"
#include "platform/installed_files.h"
#include "platform/regular_file.h"

namespace Mosa {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDocument = kDemoDocumentName;
constexpr const char* kDefaultEffectFile = kBasicShadersFile;
constexpr const char* kManifest = "manifest.json";

// Extensions of the files a document names; a text that ends in one and
// names no file is reported as missing.
bool LooksLikeFile(const std::string& text) {
  static const char* const kExtensions[] = {".png", ".jpg", ".jpeg", ".bmp", ".tga", ".dds",
                                            ".gif", ".ksc", ".fx",  ".mp3", ".ogg", ".wav",
                                            ".flac", ".avi", ".mp4", ".mkv", ".mpeg", ".mpg",
                                            ".asf", ".wmf", ".track"};
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* extension : kExtensions) {
    const std::string ending = extension;
    if (lower.size() > ending.size() &&
        lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0)
      return true;
  }
  return false;
}

void CollectTexts(const Orka::Patterns::ParameterBlock& block, std::set<std::string>* texts) {
  for (const auto& variable : block.strings)
    if (variable.value && !variable.value->empty()) texts->insert(*variable.value);
}

// Where a name of the document leads, if it stays inside the folder.
enum class Place { kInside, kMissing, kOutside };

Place Locate(const fs::path& folder, const std::string& name) {
  const fs::path relative(name);
  if (relative.is_absolute() || relative.has_root_name()) return Place::kOutside;
  for (const fs::path& part : relative)
    if (part == "..") return Place::kOutside;
  std::error_code error;
  const fs::path full = folder / relative;
  if (!fs::is_regular_file(full, error)) return Place::kMissing;
  // A link may lead elsewhere: the file itself must lie in the folder.
  const fs::path real = fs::canonical(full, error);
  if (error) return Place::kMissing;
  const fs::path base = fs::canonical(folder, error);
  if (error) return Place::kMissing;
  auto b = base.begin();
  auto r = real.begin();
  for (; b != base.end(); ++b, ++r)
    if (r == real.end() || *r != *b) return Place::kOutside;
  return Place::kInside;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          static const char* const kHex = "0123456789abcdef";
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

bool CopyFile(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code code;
  fs::create_directories(to.parent_path(), code);
  if (!code) fs::copy_file(from, to, fs::copy_options::overwrite_existing, code);
  if (code) *error = "cannot copy " + from.string() + " to " + to.string() + ": " + code.message();
  return !code;
}

}  // namespace

const std::vector<std::string>& CWebExport::PlayerFiles() {
  static const std::vector<std::string> files = {"mosa.js", "mosa.wasm", "index.html",
                                                 "mosa-page.js"};
  return files;
}

std::string CWebExport::FindPlayer(const std::string& programPath) {
  std::error_code error;
  const fs::path program = fs::canonical(programPath, error);
  if (error) return {};
  const fs::path folder = program.parent_path();
  // The web build beside this program's build first, then a player beside
  // the program itself, then the installed one. Unlike the program's other
  // files (platform/installed_files.h), the folder of the program comes
  // before the installation here, and the player sits in a folder of its
  // own in each place.
  for (const fs::path& candidate :
       {folder.parent_path() / "build-web" / "player", folder / "player",
        Orka::Platform::InstalledDataFolder(folder) / "web"}) {
    bool complete = true;
    for (const std::string& file : PlayerFiles())
      complete = complete && fs::is_regular_file(candidate / file, error);
    if (complete) return candidate.string();
  }
  return {};
}

bool CWebExport::ListDemoFiles(const std::string& demoDir, WebExportReport* report) {
  const fs::path folder(demoDir);
  const std::string document = (folder / kDocument).string();
  // Only a regular file is read: a FIFO in its place would hold the export
  // up for good, waiting for a writer.
  Orka::Platform::FileRefusal refusal;
  std::optional<std::string> bytes =
      Orka::Platform::RegularFile::Open(document, kDocumentFile, &refusal).ReadAll();
  if (!bytes) {
    if (refusal.missing)
      report->error = "no document " + document;
    else if (!refusal.reason.empty())
      report->error = refusal.reason;  // "document X is not a regular file (a FIFO); not read"
    else
      report->error = "the document " + document + " cannot be read";
    return false;
  }
  std::istringstream in(std::move(*bytes), std::ios::binary);
  DocumentRecords records;
  RecordsStop stop;
  if (!ReadDocumentRecords(in, records, &stop)) {
    report->error = "the document " + document + " ends early (" + stop.where + ")";
    return false;
  }
  std::set<std::string> texts;
  for (const GroupRecord& group : records.groups)
    for (const EffectRecord& effect : group.effects) CollectTexts(effect.parameters, &texts);
  for (const OperatorRecord& op : records.operators) CollectTexts(op.parameters, &texts);
  for (const auto* objects : {&records.meshes, &records.textures})
    for (const StackedObjectRecord& object : *objects)
      for (const StackModifierRecord& modifier : object.modifiers)
        CollectTexts(modifier.parameters, &texts);
  texts.insert(kDefaultEffectFile);
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // The sync tracks' files, and the rate they are read at.
    if ((name.rfind("sync_", 0) == 0 && name.size() > 11 &&
         name.compare(name.size() - 6, 6, ".track") == 0) ||
        name == kSyncRateFileName)
      texts.insert(name);
  }

  report->files = {kDocument};
  for (const std::string& text : texts) {
    if (text == kDocument) continue;
    switch (Locate(folder, text)) {
      case Place::kInside: report->files.push_back(text); break;
      case Place::kOutside: report->refused.push_back(text); break;
      case Place::kMissing:
        if (LooksLikeFile(text) && text != kDefaultEffectFile) report->missing.push_back(text);
        break;
    }
  }
  return true;
}

bool CWebExport::Export(const std::string& demoDir, const std::string& outDir,
                        WebExportReport* report) const {
  std::error_code error;
  if (fs::exists(outDir, error) && fs::equivalent(demoDir, outDir, error)) {
    report->error = "the web folder must not be the demo folder itself";
    return false;
  }
  if (!ListDemoFiles(demoDir, report)) return false;
  const fs::path out(outDir);
  fs::create_directories(out, error);
  if (error) {
    report->error = "cannot make " + out.string() + ": " + error.message();
    return false;
  }
  for (const std::string& file : PlayerFiles())
    if (!CopyFile(fs::path(playerDir_) / file, out / file, &report->error)) return false;
  for (const std::string& file : report->files)
    if (!CopyFile(fs::path(demoDir) / file, out / file, &report->error)) return false;
  // Without an effect file of its own the demo takes the program's, which
  // the page then needs beside it.
  if (std::find(report->files.begin(), report->files.end(), kDefaultEffectFile) ==
      report->files.end()) {
    if (const auto installed = Orka::Platform::FindInstalledFile(
            kDefaultEffectFile, fs::path(), Orka::Platform::ProgramFolder())) {
      if (!CopyFile(*installed, out / kDefaultEffectFile, &report->error)) return false;
      report->files.push_back(kDefaultEffectFile);
    }
  }

  std::string manifest = "{\n  \"document\": " + JsonString(kDocument) + ",\n  \"files\": [";
  for (size_t i = 0; i < report->files.size(); ++i)
    manifest += (i ? ",\n    " : "\n    ") + JsonString(report->files[i]);
  manifest += "\n  ]\n}\n";
  std::ofstream written(out / kManifest, std::ios::binary | std::ios::trunc);
  written << manifest;
  written.close();
  if (!written) {
    report->error = "cannot write " + (out / kManifest).string();
    return false;
  }
  return true;
}

std::string CWebExport::ExportWorkingFolder(bool unsaved) {
  const std::string player = FindPlayer("/proc/self/exe");
  if (player.empty())
    return "No web player found: build it with scripts/build-web.sh (build-web/player beside "
           "this program's build, or share/mosa/web of an installation).";
  WebExportReport report;
  if (!CWebExport(player).Export(".", "web", &report)) return "Nothing exported: " + report.error;
  std::string text = "Wrote web/ (" + std::to_string(report.files.size()) +
                     " files of the demo): serve it with a web server, e.g. python3 -m "
                     "http.server in web/, and open index.html.";
  if (unsaved) text += "\nThe demo has changes that are not saved: they are not in the export.";
  for (const std::string& name : report.missing) text += "\nMissing: " + name;
  for (const std::string& name : report.refused) text += "\nLeft out (outside the folder): " + name;
  return text;
}

}  // namespace Mosa
