// Mosa::CWebExport: a demo folder turned into a folder that plays it in a
// web browser, from any static web server.
//
// The output holds the web player (mosa.js, mosa.wasm), its page
// (index.html, mosa-page.js), the demo's document "demo.dem" and every file
// the document names that lies in the demo folder (textures, scenes,
// effect files, music; a parameter text that is the relative name of a
// regular file there counts as naming it), the effect file
// "BasicShaders.fx" that effects take by default (the demo folder's, else
// the program's installed one), every sync_*.track file, and
// manifest.json, the list of the demo's files that the page loads.
//
// Only files inside the demo folder are taken: a name that is absolute,
// climbs out with "..", or leads out through a link is left out and
// reported, so a document cannot make the export publish files from
// elsewhere. Names that look like files (they end in a known extension)
// but name none are reported as missing; the page then shows the player's
// own error for them.
#pragma once

#include <string>
#include <vector>

namespace Mosa {

struct WebExportReport {
  std::vector<std::string> files;    // demo files written, relative names
  std::vector<std::string> missing;  // named, but no regular file there
  std::vector<std::string> refused;  // named, but outside the demo folder
  std::string error;                 // why the export failed
};

class CWebExport {
 public:
  // playerDir holds the web player's four files.
  explicit CWebExport(std::string playerDir) : playerDir_(std::move(playerDir)) {}

  // The web player's files, in the order they are copied.
  static const std::vector<std::string>& PlayerFiles();
  // The folder of the web player for a program at programPath: the web
  // build beside its build folder (build-web/player), or the installed
  // one (../share/mosa/web). Empty when neither holds the player.
  static std::string FindPlayer(const std::string& programPath);

  // The demo files of demoDir: the document first, then the rest in byte
  // order. False (report->error says why) when the document cannot be read.
  static bool ListDemoFiles(const std::string& demoDir, WebExportReport* report);

  // Writes the web folder outDir (made when missing; files of the same
  // names are replaced, others left). False with report->error when the
  // player or a demo file cannot be copied or outDir is the demo folder.
  bool Export(const std::string& demoDir, const std::string& outDir,
              WebExportReport* report) const;

  // The editor's "Export Web": the working folder's demo into its web/
  // folder, with the player found beside this program. Returns what to
  // tell the user: where the page is, the names left out, or why nothing
  // was written. unsaved: the editor holds changes the document on disk
  // does not have (they are not exported).
  static std::string ExportWorkingFolder(bool unsaved);

 private:
  std::string playerDir_;
};

}  // namespace Mosa
