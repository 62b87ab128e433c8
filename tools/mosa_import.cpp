// mosa-import: converts a model file from a modelling program (glTF 2.0,
// OBJ, FBX, Collada, 3DS: whatever Assimp reads) into a scene file (".ksc")
// that the demo's scene camera, the scene mesh source and the editor's
// scene import read.
//
//   mosa-import [--aspect A] [--progress-after S] INPUT [OUTPUT.ksc]
//
// Every mesh of every node becomes a model: a triangle list (three vertices
// a triangle, with normal and first texture coordinate), its faces, the
// node's name and the file name of its diffuse texture, placed by the
// node's world matrix per frame. The first animation is sampled at 30
// frames per second into the models' tracks and, for the first camera, into
// the camera's projection and view tracks; a file without a camera gets a
// still one that frames the models.
//
// Assimp gives right-handed coordinates and matrices for column vectors;
// the scene file holds left-handed coordinates and matrices for row vectors
// (Direct3D's): z is mirrored, matrices are mirrored and transposed, and
// triangles are wound the other way round so that front faces stay front
// faces. Texture coordinates have v = 0 at the top of the picture.
//
// Before Assimp reads a glTF or OBJ file, the raw file is checked
// (tools/mosa_import/raw_check.h), and every file Assimp opens goes
// through the program's regular-file checks (model_files.h); the
// conversion itself is in conversion.h. The import runs in a child
// process, so that a file that crashes Assimp is reported as unreadable.
//
// This tool sits on top of every floor of the program and links Assimp
// itself; nothing of the program's core library includes Assimp.
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "objects/object_io.h"
#include "objects/scene_impl.h"
#include "platform/files/replace_file.h"
#include "tools/mosa_import/conversion.h"
#include "tools/mosa_import/model_files.h"
#include "tools/mosa_import/raw_check.h"
#include "tools/quiet_trace.h"

namespace Mosa::Import {
namespace {

// [SECTION] the command line --------------------------------------------------------

struct Options {
  std::filesystem::path input, output;
  float aspect = 4.0f / 3.0f;
  double progressAfter = 2.0;  // seconds before the first progress line
  bool help = false;
};

constexpr const char* kUsage =
    "usage: mosa-import [--aspect A] [--progress-after S] INPUT [OUTPUT.ksc]\n";

constexpr const char* kHelp =
    "Converts a model file (glTF 2.0, OBJ, FBX, Collada, 3DS and the other formats\n"
    "Assimp reads) into a scene file for the demo (by default INPUT with the\n"
    "extension .ksc). Every mesh of every node becomes a model named after its node,\n"
    "with its diffuse texture's file name; the first animation is sampled at 30\n"
    "frames per second, and the first camera becomes the scene's camera (a file\n"
    "without one gets a still camera that frames the models from the front). A file\n"
    "already there is replaced only when the conversion succeeds. Files the model\n"
    "names are read only when they are regular files of at most 512 MiB; a model\n"
    "whose scene would not fit in a scene file (256 MiB), whose node hierarchy is\n"
    "more than 1000 levels deep, or whose glTF buffers declare more than holds them\n"
    "is refused before it is converted.\n"
    "\n"
    "  --aspect A  width / height of the demo's picture for the camera's projection\n"
    "              (default 1.3333: the demo shows a 4:3 picture); the camera's\n"
    "              vertical field of view is kept\n"
    "  --progress-after S\n"
    "              a progress line on the standard error once the import has run\n"
    "              S seconds (default 2), and then every second\n"
    "  --help      this text\n";

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options->help = true;
      return true;
    } else if (arg == "--aspect") {
      if (i + 1 >= argc) return *error = "--aspect needs a number", false;
      const std::string value = argv[++i];
      float aspect = 0;
      const auto [end, failed] = std::from_chars(value.data(), value.data() + value.size(), aspect);
      if (failed != std::errc() || end != value.data() + value.size() ||
          !(aspect > 0.01f && aspect < 100.0f))
        return *error = "--aspect needs a number between 0.01 and 100, not \"" + value + "\"",
               false;
      options->aspect = aspect;
    } else if (arg == "--progress-after") {
      if (i + 1 >= argc) return *error = "--progress-after needs a number of seconds", false;
      const std::string value = argv[++i];
      double seconds = 0;
      const auto [end, failed] = std::from_chars(value.data(), value.data() + value.size(), seconds);
      if (failed != std::errc() || end != value.data() + value.size() || !(seconds >= 0))
        return *error = "--progress-after needs a number of seconds, not \"" + value + "\"", false;
      options->progressAfter = seconds;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return *error = "unknown option " + arg, false;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) return *error = "no input file", false;
  if (files.size() > 2) return *error = "more than one output file", false;
  options->input = files[0];
  options->output = files.size() == 2 ? std::filesystem::path(files[1])
                                      : std::filesystem::path(files[0]).replace_extension(".ksc");
  return true;
}

// Progress of a long import on the standard error: once it has run for a
// while, a line every second (and at each new stage) saying what it does,
// how far it is when that is known, and for how long it has run. The
// model library reports only between its steps, some of which take most
// of the time, so the lines come from a clock of their own.
class ProgressLine {
 public:
  ProgressLine(std::string input, double afterSeconds)
      : input_(std::move(input)), after_(afterSeconds), ticker_([this] { Tick(); }) {}
  ~ProgressLine() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    wake_.notify_all();
    ticker_.join();
  }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // What the import does now, and how much of it is done (0 to 1; below 0
  // when not known).
  void Show(const std::string& stage, double done) {
    std::lock_guard lock(mutex_);
    const bool newStage = stage != stage_;
    stage_ = stage;
    done_ = done;
    if (newStage) PrintLocked();
  }

 private:
  void Tick() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return finished_; })) {
      PrintLocked();
    }
  }

  // Called with mutex_ held.
  void PrintLocked() {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (stage_.empty() || elapsed < after_) return;
    std::string line = "mosa-import: " + stage_ + " " + input_;
    if (done_ >= 0) line += ": " + std::to_string(static_cast<int>(std::min(done_, 1.0) * 100)) + "%";
    line += " after " + std::to_string(static_cast<int>(elapsed)) + " s\n";
    std::cerr << line << std::flush;
  }

  const std::string input_;
  const double after_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
  std::condition_variable wake_;
  bool finished_ = false;
  std::string stage_;
  double done_ = -1;
  std::thread ticker_;  // last: started once the rest is ready
};

// Assimp's progress, as a sign of life: its own figures jump (most of a
// large file's time is one step), so no share of the work is shown.
class ReadingProgress : public Assimp::ProgressHandler {
 public:
  explicit ReadingProgress(ProgressLine* line) : line_(line) {}
  bool Update(float) override {
    line_->Show("reading", -1);
    return true;
  }

 private:
  ProgressLine* line_;
};

int Run(const Options& options) {
  namespace fs = std::filesystem;
  const std::string input = options.input.string();
  std::error_code failure;
  if (!fs::exists(options.input, failure)) {
    std::cerr << "mosa-import: cannot read " << input << ": no such file\n";
    return 1;
  }
  // Assimp would block on a FIFO or read a device without end.
  if (!fs::is_regular_file(options.input, failure)) {
    std::cerr << "mosa-import: cannot read " << input << ": not a regular file\n";
    return 1;
  }
  if (fs::equivalent(options.input, options.output, failure)) {
    std::cerr << "mosa-import: the output " << options.output.string() << " is the input file\n";
    return 1;
  }

  // What the file declares, looked at before Assimp trusts it.
  const RawCheck raw = CheckModelFile(input);
  if (!raw.refusal.empty()) {
    std::cerr << "mosa-import: cannot read " << input << ": " << raw.refusal << "\n";
    return 1;
  }
  if (raw.triangles) {
    if (auto tooLarge = SceneTooLarge(*raw.triangles, 0)) {
      std::cerr << "mosa-import: cannot convert " << input << ": " << *tooLarge << "\n";
      return 1;
    }
  }

  ProgressLine progress(input, options.progressAfter);
  progress.Show("reading", -1);
  Assimp::Importer importer;
  // The importer owns both and frees them with itself.
  auto* files = new ModelFileSystem;
  importer.SetIOHandler(files);
  importer.SetProgressHandler(new ReadingProgress(&progress));
  SetImportProperties(importer);
  const aiScene* source = importer.ReadFile(input, kImportSteps);
  // A file the model names that the checks refused fails the import, even
  // where Assimp would go on without it (an OBJ's material library).
  if (!files->Refusals().empty()) {
    std::cerr << "mosa-import: cannot read " << input << ": " << files->Refusals().front() << "\n";
    return 1;
  }
  if (!source || !source->mRootNode || (source->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    std::string reason = importer.GetErrorString();
    if (reason.empty()) reason = "not a model file Assimp reads";
    std::cerr << "mosa-import: cannot read " << input << ": " << reason << "\n";
    return 1;
  }

  Conversion conversion;
  std::string error;
  if (!Convert(*source, options.aspect, &conversion, &error,
               [&](double done) { progress.Show("converting", done); })) {
    std::cerr << "mosa-import: cannot convert " << input << ": " << error << "\n";
    return 1;
  }
  importer.FreeScene();

  // The writer traces what it writes on the standard output, which holds
  // the summary here.
  progress.Show("writing", -1);
  Tools::DebugWithoutTrace quiet;
  Orka::Platform::SetDebugOutput(&quiet);
  std::ostringstream bytes(std::ios::binary);
  const bool encoded = Orka::WriteAttributedObject(bytes, conversion.scene);
  Orka::Platform::SetDebugOutput(nullptr);
  // The file appears whole under its name or not at all.
  if (!encoded || !Orka::Platform::ReplaceFile(options.output.string(), bytes.str())) {
    std::cerr << "mosa-import: cannot write " << options.output.string() << "\n";
    return 1;
  }
  std::cout << Summary(options.output.string(), conversion);
  return 0;
}

}  // namespace
}  // namespace Mosa::Import

namespace Mosa::Import {
namespace {

// Assimp's readers of FBX, Collada and 3DS get no raw-file check here, and
// a hostile file can still crash them (a hierarchy nested deeper than the
// stack holds, a node that instances itself). The import runs in a child
// process, so that such a file ends like any other unreadable one: with a
// message and exit code 1. The output is only ever replaced whole, so a
// crash leaves no scene behind.
int RunIsolated(const Options& options) {
  std::cout.flush();
  std::cerr.flush();
  const pid_t child = fork();
  if (child < 0) return Run(options);  // no process to spare: here, then
  if (child == 0) {
    const int code = Run(options);
    std::cout.flush();
    std::cerr.flush();
    _exit(code);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno == EINTR) continue;
    std::cerr << "mosa-import: lost the import of " << options.input.string() << ": "
              << std::strerror(errno) << "\n";
    return 1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  std::cerr << "mosa-import: cannot read " << options.input.string()
            << ": the model reader crashed on it (" << strsignal(signal)
            << "); the file is damaged or made to break readers\n";
  return 1;
}

}  // namespace
}  // namespace Mosa::Import

int main(int argc, char** argv) {
  Mosa::Import::Options options;
  std::string error;
  if (!Mosa::Import::ParseOptions(argc, argv, &options, &error)) {
    std::cerr << "mosa-import: " << error << "\n" << Mosa::Import::kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << Mosa::Import::kUsage << Mosa::Import::kHelp;
    return 0;
  }
  return Mosa::Import::RunIsolated(options);
}
