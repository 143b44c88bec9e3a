/*
 * Checks the example files carried inside the program against the source tree's examples folder,
 * and what a run with -i makes of them. One test compares the carried bytes directly; the other
 * two go through start_new_folder and then read files by bare name, so from the current directory.
 * What a test puts there must be written before that run.
 */
#include "shell/example_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "config/settings.h"
#include "platform/keys.h"
#include "print/printer.h"
#include "support/session.h"
#include "ui/screen.h"

namespace kv {
namespace {

std::string file_bytes(const std::filesystem::path& path) {
  // Binary mode keeps line ends as stored; a file that can't be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

const std::filesystem::path kExamples = std::filesystem::path(KV_SOURCE_DIR) / "examples";

// kv -i on an empty folder, then Quit.
class NewFolderTest : public test::SessionTest {
 protected:
  int start_new_folder() {
    // Every presented screen is added up, since a message may be gone from the last one.
    term.on_present = [this](const ScreenImage&) { seen += test::screen_dump(); };
    term.key(key::End).key(key::Enter);
    return run_kv({"-i"});
  }
  std::string seen;
};

TEST_F(NewFolderTest, TheProgramCarriesEveryExampleFile) {
  size_t definitions = 0;
  bool configuration = false;
  for (const auto& entry : std::filesystem::directory_iterator(kExamples)) {
    const std::string name = entry.path().filename().string();
    if (name == "KV.PRM") configuration = true;
    if (name.ends_with(".PDF")) ++definitions;
  }
  ASSERT_TRUE(configuration);
  ASSERT_GT(definitions, 0u);
  // The extra one is KV.PRM: three definitions in the folder mean four carried files.
  EXPECT_EQ(example_files().size(), definitions + 1);
  for (const ExampleFile& f : example_files()) {
    // The explicit size keeps a zero byte from ending the comparison early.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.bytes), f.size),
              file_bytes(kExamples / f.name))
        << f.name;
  }
}

TEST_F(NewFolderTest, DashIPutsTheExamplesIntoAnEmptyFolderAndTheFirstPrintWorks) {
  ASSERT_EQ(start_new_folder(), 0);
  EXPECT_NE(seen.find("New data Files Created"), std::string::npos) << seen;
  for (const ExampleFile& f : example_files())
    EXPECT_EQ(file_bytes(f.name), file_bytes(kExamples / f.name)) << f.name;
  // The configuration written is in force at once: it names the definition.
  EXPECT_EQ(settings().pdf[0], "GENERIC.PDF");
  // A print job to a file reads that definition and starts.
  term.on_present = nullptr;
  static_cast<void>(screen_start());
  term.key(key::End).key(key::Enter);
  ASSERT_EQ(printer_start(), 0);
  EXPECT_EQ(printer_text("x\n"), 1);
  EXPECT_TRUE(printer_stop(0));
  EXPECT_EQ(file_bytes("FILE.001"), "x\n");
}

TEST_F(NewFolderTest, FilesThereAlreadyAreNeverOverwritten) {
  // The user's own configuration, and a definition in other letter case.
  write_file("KV.PRM", "[System]\nMsg_delay = 20\n");
  write_file("generic.pdf", "[Printer]\n");
  ASSERT_EQ(start_new_folder(), 0);
  EXPECT_EQ(file_bytes("KV.PRM"), "[System]\nMsg_delay = 20\n");
  EXPECT_EQ(file_bytes("generic.pdf"), "[Printer]\n");
  // Where letter case distinguishes files, a second definition beside generic.pdf would show here.
  EXPECT_FALSE(std::filesystem::exists("GENERIC.PDF"));
  // The user's KV.PRM names no definition, so GENERIC.PDF here would mean the example's settings
  // were in force.
  EXPECT_EQ(settings().pdf[0], "");
}

}  // namespace
}  // namespace kv
