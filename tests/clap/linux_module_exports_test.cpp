// The Linux Cranzel.clap's dynamic symbol table: clap_entry and nothing else.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace cranzel::test {
namespace {

// Runs the nm tool over the built module and compares the set of defined dynamic symbols it prints
// with the one name clap_entry.
TEST(ClapModule, ExportsOnlyClapEntry) {
    const std::string command = std::string("'") + CRANZEL_NM + "' -D --defined-only '" + CRANZEL_CLAP_MODULE + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::set<std::string> exported;
    char line[1024];
    while (fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        exported.insert(name);
    }
    // An empty set fails too, so a command that printed nothing cannot pass.
    EXPECT_EQ(exported, std::set<std::string>{"clap_entry"});
}

}  // namespace
}  // namespace cranzel::test
