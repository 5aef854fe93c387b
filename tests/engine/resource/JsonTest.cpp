/*
 * Turns records, lists and plain values into JSON text and back, and checks that failures end in a
 * log line and an empty result, not an exception. Json::Parse stops at the parsed value while
 * Json::FromText also converts it, so malformed text and text of the wrong shape are tested apart.
 * The log is shared state: tests clear it before an action, then search or count its lines.
 */
#include "engine/resource/Json.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/log/Log.h"

using engine::Json;
using engine::Log;

namespace {

struct Item {
    bool isUnlock = false;
};
// The generated from_json reads keys with at(), which throws on a missing key; the wrong-shape
// record without skin depends on that.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Item, isUnlock)

struct SaveRecord {
    std::vector<Item> headCosmetic;
    std::vector<Item> skin;
    std::string name;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SaveRecord, headCosmetic, skin, name)

// A record whose conversion fails, as a record with a broken to_json would.
struct Unwritable {};
// Found by argument-dependent lookup, so it must stay in the namespace of Unwritable.
void to_json(nlohmann::json&, const Unwritable&) { throw std::runtime_error("cannot convert"); }

}  // namespace

TEST(Json, RecordsAndListsRoundTripThroughText) {
    SaveRecord record{{{true}, {false}}, {{false}}, "Tiếng \"quoted\""};
    const std::string text = Json::ToText(record);
    // nlohmann::json sorts object keys, so name comes before skin although it is declared last.
    EXPECT_EQ(text, R"({"headCosmetic":[{"isUnlock":true},{"isUnlock":false}],"name":"Tiếng \"quoted\"","skin":[{"isUnlock":false}]})");
    auto back = Json::FromText<SaveRecord>(text, "cosmetic save");
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->headCosmetic.size(), 2u);
    EXPECT_TRUE(back->headCosmetic[0].isUnlock);
    EXPECT_FALSE(back->headCosmetic[1].isUnlock);
    EXPECT_EQ(back->name, record.name);

    auto list = Json::FromText<std::vector<Item>>(Json::ToText(record.headCosmetic), "list");
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->size(), 2u);
    EXPECT_NE(Json::ToText(nlohmann::json{{"a", 1}}, true).find('\n'), std::string::npos);
}

TEST(Json, MalformedTextIsLoggedWithWhatWasReadAndNeverThrown) {
    const char* cases[] = {"", "{", "[1,]", "{\"a\":}", "nul", "{\"a\":1} trailing", "\"unterminated"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        Log::ClearLines();
        EXPECT_FALSE(Json::Parse(text, "file 'x.json'").has_value());
        EXPECT_FALSE(Json::FromText<SaveRecord>(text, "file 'x.json'").has_value());
        // One line from Parse plus one from FromText: neither may log twice or stay silent.
        EXPECT_EQ(Log::Count("malformed JSON in file 'x.json'"), 2u);
    }
}

TEST(Json, NestingBeyondTheLimitIsRefusedButBracketsInTextsDoNotCount) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    Log::ClearLines();
    EXPECT_FALSE(Json::Parse(deep, "deep").has_value());
    EXPECT_TRUE(Log::Contains("nested deeper"));

    const std::string atLimit = std::string(Json::kMaxDepth, '[') + std::string(Json::kMaxDepth, ']');
    EXPECT_TRUE(Json::Parse(atLimit, "at limit").has_value());
    // The escaped quote after the brackets still belongs to the string, so a depth scan must not
    // take it for the end.
    const std::string bracketsInText = "{\"a\":\"" + std::string(1000, '[') + "\\\"\"}";
    EXPECT_TRUE(Json::Parse(bracketsInText, "text").has_value());
}

TEST(Json, ValuesOfTheWrongShapeAreLogged) {
    struct Case {
        const char* text;
    };
    const Case cases[] = {
        {R"({"headCosmetic":[{"isUnlock":"yes"}],"skin":[],"name":""})"},
        {R"({"headCosmetic":[],"name":""})"},
        {R"([1,2])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Log::ClearLines();
        EXPECT_FALSE(Json::FromText<SaveRecord>(c.text, "cosmetic save").has_value());
        EXPECT_TRUE(Log::Contains("cosmetic save does not have the expected shape"));
    }
}

TEST(Json, WritingNeverThrows) {
    Log::ClearLines();
    EXPECT_EQ(Json::ToText(Unwritable{}), "");
    EXPECT_TRUE(Log::Contains("cannot convert"));

    Log::ClearLines();
    // The byte 0xFF cannot occur in UTF-8 and comes out as U+FFFD, bytes EF BF BD. The space after
    // the escape ends it; without it the b would be read as another hex digit.
    const std::string text = Json::ToText(nlohmann::json{{"name", "bad \xff byte"}});
    EXPECT_EQ(text, "{\"name\":\"bad \xEF\xBF\xBD byte\"}");
    EXPECT_TRUE(Log::Contains("UTF-8"));
}
