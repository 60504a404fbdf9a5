#pragma once
// A folder of the test's own in which bundles and pages are laid out, and the page
// search run on a module below it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "editor/editor_bootstrap.h"
#include "framework/utf8_path.h"
#include "scratch_folder.h"

namespace cranzel::test {

namespace fs = std::filesystem;

class EditorPageSearch : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::make_unique<ScratchFolder>("cranzel-page-search");
        ASSERT_TRUE(folder->Valid());
        root = folder->Path();
    }
    void TearDown() override { folder.reset(); }
    // Creates a file (and its folders) below the root; its path.
    fs::path Touch(const fs::path& relative) {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
        return path;
    }
    // The page found for a module at `relativeModule` below the root, as a path; empty
    // when none. Paths cross as UTF-8 text, as the module path does.
    fs::path Search(const fs::path& relativeModule) {
        const std::string found = FindEditorPageFor(Utf8FromPath(root / relativeModule));
        return found.empty() ? fs::path() : PathFromUtf8(found);
    }

    std::unique_ptr<ScratchFolder> folder;
    fs::path root;
};

const fs::path kBundleModule = "Cranzel.vst3/Contents/x86_64-linux/Cranzel.so";
const fs::path kBundlePage = "Cranzel.vst3/Contents/Resources/web/index.html";
const fs::path kBesideBundleModule = "Cranzel.vst3/Contents/x86_64-linux/web/index.html";

}  // namespace cranzel::test
