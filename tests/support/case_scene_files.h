// A case folder with scene files for tests that add scenes by name: each named file holds a scene
// without nodes, and the resource manager resolves names against the folder while this lives.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/rendering/resource-manager/resource_manager.h"
#include "support/test_support.h"

namespace ae::test {

class CaseSceneFiles {
public:
    explicit CaseSceneFiles(std::initializer_list<const char*> names = {"scene.json", "a.json", "b.json", "c.json"}) {
        for (const char* name : names) folder.write_file(name, R"({"showImmediately": 1, "nodeList": []})");
        ResourceManager::get_instance()->set_base_path(folder.path() + "/");
    }
    ~CaseSceneFiles() { ResourceManager::get_instance()->set_base_path(""); }
    CaseSceneFiles(const CaseSceneFiles&) = delete;
    CaseSceneFiles& operator=(const CaseSceneFiles&) = delete;

    TempDir folder;
};

}  // namespace ae::test
