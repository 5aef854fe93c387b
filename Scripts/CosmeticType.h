#pragma once
// Category of a cosmetic item. The values are stored in the catalogue asset,
// so they never change.
#include <cstdint>

enum class CosmeticType : int32_t { Head_Cosmetic = 0, Skin = 1, Cloth = 2 };
