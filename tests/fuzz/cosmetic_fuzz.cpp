// The two cosmetic save files in the data folder: the unlock flags, then
// (after a line of "---") what the bear wears. They are loaded against the
// shipped catalogue, worn, and written back.
#include "Scripts/CosmeticPlayer.h"
#include "Scripts/SaveDataJson.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartInput();
    fuzz::ClearData();
    std::vector<std::string> parts = fuzz::Split(data, size);
    fuzz::WriteFile(fuzz::DataDir() + "/cosmeticData.json", parts[0]);
    if (parts.size() > 1) fuzz::WriteFile(fuzz::DataDir() + "/playercosmeticData.json", parts[1]);
    {
        engine::EngineConfig cfg;
        cfg.contentDir = BEARWORLD_CONTENT_DIR;
        cfg.dataDir = fuzz::DataDir();
        engine::Engine e(cfg);
        engine::Object* o = engine::Object::Create("Save");
        SaveDataJson* save = o->AddComponent<SaveDataJson>();
        save->SaveToJsonFileCosmetic();
        save->SaveSOToJsonPlayer();
        e.Frame();
    }
    engine::Settings::Close();
    return 0;
}
