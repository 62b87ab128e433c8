// mosa-web-export: a demo folder as a folder that plays it in a web browser.
//
//   mosa-web-export [--player FOLDER] DEMO_FOLDER OUT_FOLDER
//
// Writes OUT_FOLDER with the web player, its page and the demo's files
// (see editor/web_export.h); serve it with any static web server, e.g.
// `python3 -m http.server` inside it. The player's files are taken from
// --player, else from the web build beside this program's build
// (build-web/player) or the installed ones (share/mosa/web). Names the
// document gives that are missing or lie outside the demo folder are listed
// on standard error. Exit code 0 on success, 1 when the export fails, 2 for
// a wrong command line.
#include <iostream>
#include <string>
#include <vector>

#include "editor/web_export.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

std::string Usage(const std::string& program) {
  return "Usage: " + program + " [--player FOLDER] DEMO_FOLDER OUT_FOLDER\n"
         "Writes OUT_FOLDER: a page that plays the demo of DEMO_FOLDER in a web\n"
         "browser, with every file it needs. Serve it with a static web server.\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 0 && argv[0] ? argv[0] : "mosa-web-export";
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string player;
  if (args.size() >= 2 && args[0] == "--player") {
    player = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << Usage(program);
    return 0;
  }
  if (args.size() != 2) {
    std::cerr << Usage(program);
    return kUsageError;
  }
  if (player.empty()) player = Mosa::CWebExport::FindPlayer("/proc/self/exe");
  if (player.empty()) {
    std::cerr << program << ": no web player found; build it with scripts/build-web.sh or "
              << "name its folder with --player\n";
    return kFailed;
  }
  Mosa::WebExportReport report;
  const bool done = Mosa::CWebExport(player).Export(args[0], args[1], &report);
  for (const std::string& name : report.missing)
    std::cerr << program << ": warning: the document names \"" << name
              << "\", which is not in " << args[0] << "\n";
  for (const std::string& name : report.refused)
    std::cerr << program << ": warning: left out \"" << name
              << "\": it lies outside the demo folder\n";
  if (!done) {
    std::cerr << program << ": " << report.error << "\n";
    return kFailed;
  }
  std::cerr << "Wrote " << args[1] << ": the player and " << report.files.size()
            << " files of the demo\n";
  return 0;
}
