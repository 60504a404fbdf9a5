// The assembled bundle: the module where Linux hosts look for it, the editor page
// copied in, and a moduleinfo.json that says what the module's factory says.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "file_text.h"

namespace cranzel::test {
namespace {

namespace fs = std::filesystem;

// Checks an already assembled bundle, found through a path fixed at compile time, against the
// module file, the web sources and a literal description. The tests just read, so the bundle must
// be built before they run.
const fs::path kBundle = CRANZEL_TEST_BUNDLE_DIR;

TEST(Bundle, HoldsTheModuleInTheArchitectureFolder) {
    const fs::path module = kBundle / "Contents" / "x86_64-linux" / "CranzelTestModule.so";
    EXPECT_TRUE(fs::is_regular_file(module));
    // Holds when both paths lead to the same file, for instance through a link; a separate copy
    // with equal bytes would fail.
    EXPECT_TRUE(fs::equivalent(module, CRANZEL_TEST_MODULE_FILE));
}

TEST(Bundle, CarriesACopyOfTheEditorPage) {
    const fs::path source = CRANZEL_TEST_WEB_DIR;
    const fs::path copy = kBundle / "Contents" / "Resources" / "web";
    for (const char* file : {"index.html", "scripts/page.js"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(fs::is_regular_file(copy / file));
        EXPECT_EQ(ReadFile(copy / file), ReadFile(source / file));
    }
}

TEST(Bundle, ModuleInfoDescribesTheFactoryAndItsClass) {
    const std::string text = ReadFile(kBundle / "Contents" / "Resources" / "moduleinfo.json");
    // With exceptions switched off, broken JSON yields a discarded value, and the next line can
    // print the text.
    const nlohmann::json info = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(info.is_discarded()) << text;
    // Compared as JSON values: key order and spacing do not matter, but an extra or missing key
    // fails. The module tests expect the same class ID, names and versions, so change them
    // together.
    const nlohmann::json expected = nlohmann::json::parse(R"({
        "Name": "CranzelTestModule",
        "Version": "1.0.0",
        "Factory Info": {
            "Vendor": "orlinvex",
            "URL": "",
            "E-Mail": "",
            "Flags": {"Unicode": true, "Classes Discardable": false, "Component Non Discardable": false}
        },
        "Compatibility": [],
        "Classes": [{
            "CID": "F2AEE70D00DE4F4E5771667243727A6C",
            "Category": "Audio Module Class",
            "Name": "CRANZEL",
            "Vendor": "",
            "Version": "1.0.0",
            "SDKVersion": "VST 3.8.1",
            "Sub Categories": ["Fx"],
            "Class Flags": 2,
            "Cardinality": 2147483647,
            "Snapshots": []
        }]
    })");
    EXPECT_EQ(info, expected) << info.dump(2);
}

}  // namespace
}  // namespace cranzel::test
