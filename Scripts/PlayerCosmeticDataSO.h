#pragma once
// The asset naming what the bear wears; empty names wear nothing of that
// category. Shared for the engine run like the catalogue.
#include <memory>
#include <string>

class PlayerCosmeticDataSO {
public:
    std::string headCosmeticName;
    std::string skinName;
    std::string bodyCosmeticName;

    // The shared copy of the data asset of that name, loaded on first use; a
    // missing asset is logged and answered with nothing worn.
    static std::shared_ptr<PlayerCosmeticDataSO> Shared(const std::string& name);
};
