// Command-line parsing for the program.
#include "app/program_options.h"

#include <charconv>
#include <cmath>

#include "demo/sync.h"
#include "demo/sync_client.h"
#include "platform/std_compat.h"

namespace Orka::App {

namespace {

// Turns the argument list into CProgramOptions, or into a one-line error. ParseProgramOptions()
// reads the arguments left to right into a local copy, using ParseCount, ParseSeconds and
// ParseSize for the numbers. Once all are read it checks the combinations, so options may come in
// any order. The caller's options are written only when everything has passed. ProgramUsage()
// returns the help text, which is kept apart from the parser.
constexpr uint32_t kMaxSide = 16384;
constexpr uint32_t kMaxFps = 1000;
constexpr uint32_t kMaxFrames = 100000000;
constexpr double kMaxStart = 1.0e7;  // seconds: almost four months

// A whole decimal number from 1 to max, digits only.
bool ParseCount(const std::string& text, uint32_t max, uint32_t* value) {
  // Ten digits cover every limit used here, and even 9999999999 fits in 64 bits, so the conversion
  // cannot overflow before the range check. Leading zeros count towards the ten.
  if (text.empty() || text.size() > 10) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  uint64_t parsed = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  // Zero is refused here, so no size, frame rate or frame count can be 0.
  if (parsed < 1 || parsed > max) return false;
  *value = static_cast<uint32_t>(parsed);
  return true;
}

// A decimal number from 0 to max: digits with at most one
// point among or after them ("12", "0.5", ".5", "3."), nothing else.
bool ParseDecimal(const std::string& text, double max, double* value) {
  if (text.empty() || text.size() > 20) return false;
  bool digit = false, point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digit) return false;
  double parsed = 0.0;
  auto [end, ec] = Orka::Compat::FromChars(text.data(), text.data() + text.size(), parsed,
                                           std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (!std::isfinite(parsed) || parsed > max) return false;
  *value = parsed;
  return true;
}

bool ParseSize(const std::string& text, uint32_t* width, uint32_t* height) {
  const size_t cross = text.find('x');
  if (cross == std::string::npos) return false;
  // "1920x1080" splits at index 4 into 1920 and 1080. In "800x600x2" the second part is "600x2",
  // which ParseCount refuses, as it does the empty part of "x600". The width may already be
  // written when the height fails.
  return ParseCount(text.substr(0, cross), kMaxSide, width) &&
         ParseCount(text.substr(cross + 1), kMaxSide, height);
}

}  // namespace

bool ParseProgramOptions(const std::vector<std::string>& args, CProgramOptions* options,
                         std::string* error) {
  CProgramOptions parsed;
  bool fpsGiven = false, framesGiven = false;
  auto fail = [&](const std::string& message) {
    *error = message;
    return false;
  };

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The value of an option that takes one.
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
    } else if (arg == "--list-classes") {
      parsed.listClasses = true;
    } else if (arg == "--windowed") {
      parsed.windowed = true;
    } else if (arg == "--edit") {
      parsed.edit = true;
    } else if (arg == "--offscreen") {
      parsed.offscreen = true;
    } else if (arg == "--loop") {
      parsed.loop = true;
    } else if (arg == "--quiet") {
      parsed.quiet = true;
    } else if (arg == "--verbose") {
      parsed.verbose = true;
    } else if (arg == "--start") {
      if (!value(&text) || !ParseDecimal(text, kMaxStart, &parsed.start))
        return fail("--start needs a number of seconds from 0 to 10000000, such as 12.5");
    } else if (arg == "--sync") {
      parsed.sync = true;
      // The address is optional: the next argument unless it is an option.
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        parsed.syncAddress = args[++i];
      }
      std::string why;
      if (!Mosa::ParseSyncAddress(parsed.syncAddress, &parsed.syncHost, &parsed.syncPort, &why))
        return fail("--sync: " + why);
    } else if (arg == "--sync-bpm") {
      double bpm = 0.0;
      if (!value(&text) || !ParseDecimal(text, Mosa::kMaxSyncBpm, &bpm) || !(bpm > 0.0))
        return fail("--sync-bpm needs beats a minute, above 0 and at most 10000, such as 120");
      parsed.syncBpm = bpm;
    } else if (arg == "--sync-rows-per-beat") {
      uint32_t rows = 0;
      if (!value(&text) || !ParseCount(text, Mosa::kMaxSyncRowsPerBeat, &rows))
        return fail("--sync-rows-per-beat needs a whole number from 1 to 1024");
      parsed.syncRowsPerBeat = rows;
    } else if (arg == "--size") {
      if (!value(&text)) return fail("--size needs WIDTHxHEIGHT");
      if (!ParseSize(text, &parsed.width, &parsed.height))
        return fail("--size needs WIDTHxHEIGHT, each from 1 to 16384, not \"" + text + "\"");
    } else if (arg == "--dir") {
      if (!value(&parsed.dir) || parsed.dir.empty()) return fail("--dir needs a folder");
    } else if (arg == "--render") {
      if (!value(&parsed.renderDir) || parsed.renderDir.empty())
        return fail("--render needs a folder");
    } else if (arg == "--capture") {
      if (!value(&parsed.captureFile) || parsed.captureFile.empty())
        return fail("--capture needs a file");
    } else if (arg == "--profile") {
      if (!value(&parsed.profileFile) || parsed.profileFile.empty())
        return fail("--profile needs a file");
    } else if (arg == "--fps") {
      if (!value(&text) || !ParseCount(text, kMaxFps, &parsed.fps))
        return fail("--fps needs a frame rate from 1 to 1000");
      fpsGiven = true;
    } else if (arg == "--frames") {
      if (!value(&text) || !ParseCount(text, kMaxFrames, &parsed.frames))
        return fail("--frames needs a frame count from 1 to 100000000");
      framesGiven = true;
    } else {
      return fail("unknown option \"" + arg + "\"");
    }
  }

  const bool offline = !parsed.renderDir.empty() || !parsed.captureFile.empty();
  if (!parsed.renderDir.empty() && !parsed.captureFile.empty())
    return fail("--render and --capture exclude each other");
  if (offline && !fpsGiven)
    return fail(std::string(parsed.renderDir.empty() ? "--capture" : "--render") + " needs --fps");
  if (!offline && (fpsGiven || framesGiven))
    return fail(std::string(fpsGiven ? "--fps" : "--frames") + " needs --render or --capture");
  if (offline && parsed.sync)
    return fail(std::string("--sync follows a tracker live; ") +
                (parsed.renderDir.empty() ? "--capture" : "--render") +
                " renders the track files without it");
  if (offline && parsed.loop && !framesGiven)
    return fail(std::string("--loop with ") + (parsed.renderDir.empty() ? "--capture" : "--render") +
                " never ends: give --frames N");

  *options = parsed;
  return true;
}

void AnchorOutputPaths(CProgramOptions* options, const std::string& folder) {
  for (std::string* path : {&options->renderDir, &options->captureFile, &options->profileFile})
    if (!path->empty() && path->front() != '/' && !folder.empty()) *path = folder + "/" + *path;
}

std::string ProgramUsage(const std::string& programName) {
  return "Usage: " + programName + " [options]\n"
         "Plays demo.dem from the working folder, full screen at 1024x768.\n"
         "\n"
         "  --edit                the editor: panels over the picture; the demo\n"
         "                        does not end the program\n"
         "  --windowed            run in a window\n"
         "  --size WxH            back buffer size (default 1024x768)\n"
         "  --dir FOLDER          work in FOLDER (output paths stay relative to\n"
         "                        the folder the command runs in)\n"
         "  --offscreen           no window: render headless\n"
         "  --render FOLDER       render offline into FOLDER, one PNG per frame\n"
         "  --capture FILE.mp4    render offline into one video (H.264 and AAC)\n"
         "  --fps N               offline frame rate (needed by --render, --capture)\n"
         "  --frames N            stop offline rendering after N frames\n"
         "  --profile FILE.csv    write every frame's CPU and GPU time of each\n"
         "                        group and effect to FILE.csv; a summary goes\n"
         "                        to standard error at the end\n"
         "  --start SECONDS       begin at that demo time (offline output too)\n"
         "  --loop                start again at 0 when \"main\" is over (offline\n"
         "                        output needs --frames with it)\n"
         "  --sync [HOST:PORT]    follow a sync tracker (default localhost:1338):\n"
         "                        it seeks, pauses and sets the keys of the sync\n"
         "                        tracks (\".sync.NAME\"); without it the tracks\n"
         "                        come from the files sync_NAME.track\n"
         "  --sync-bpm B          beats a minute of the sync rows (default 120)\n"
         "  --sync-rows-per-beat R  rows a beat (default 8); both are kept in\n"
         "                        demo.sync beside demo.dem\n"
         "  --quiet               leave out the \"RD ...\" lines of reading and\n"
         "                        writing documents\n"
         "  --verbose             also show the diagnostics meant for developers\n"
         "                        (as MOSA_VERBOSE=1 does)\n"
         "  --list-classes        list every effect, modifier and operator class\n"
         "                        with its parameters\n"
         "  --help                show this list\n"
         "\n"
         "Keys, in the player and in the editor's preview:\n"
         "  Space                 pause and resume\n"
         "  Left, Right           one second back, on (with Shift: ten seconds)\n"
         "  Home                  back to the start\n"
         "  F1                    show or hide demo time, frame rate and frame time\n"
         "  Escape                quit (the editor asks first about unsaved edits)\n"
         "  Alt+Enter             full screen or window\n"
         "In the editor:\n"
         "  F2                    hide or show the panels beside the preview\n"
         "  Ctrl+Z, Ctrl+Y        undo, redo\n"
         "In the editor the keys type into a text box while it has the focus.\n";
}

}  // namespace Orka::App
