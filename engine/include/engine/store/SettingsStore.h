#pragma once
// The stored key-value settings: integers, floats and texts by key.
//
// Values live in memory; Save() writes what changed since the last save to
// "settings.db" in the store's folder, all of it or none of it. A Save that
// answered true survives the application being killed or crashing; a kill
// during a Save leaves the previous contents. Save() does not wait for the
// disk: the sync runs on a thread of the store's own just after, so a power
// cut loses at most the saves of its last moments, never a part of one.
// Values not saved explicitly are saved by Close() (at quit), which also
// waits for the disk.
//
// Game code uses the static facade Settings, which works on one store in the
// data folder, opened on first use.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

struct sqlite3;

namespace engine {

enum class SettingType : uint8_t { Int = 0, Float = 1, String = 2 };

const char* ToString(SettingType type);

struct SettingsEntry {
    std::string key;
    SettingType type = SettingType::Int;
    std::variant<int32_t, float, std::string> value;

    // The value as the runner's report prints it; floats in the shortest
    // form that reads back.
    std::string ValueText() const;
};

class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.db";
    // No key or text the game stores comes near this; a longer one is
    // refused when set and skipped (kept in the file) when read, so that it
    // is never written whole into a report.
    static constexpr size_t kMaxTextBytes = 64u << 10;

    SettingsStore() = default;
    ~SettingsStore();  // saves and closes
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens folder/settings.db, creating it when missing, and loads every
    // value. A file that is not a sound settings database is logged, renamed
    // to settings.db.bad-<time> (kept, never deleted) and the store starts
    // empty. A file this process may read but not write (read-only, another
    // user's, in a folder it cannot write) is no damage: it is read, left as
    // it is, and every Save answers false. Answers false when no database could be opened at all; the
    // store then still works in memory and every Save logs its failure.
    bool Open(const std::string& folder);
    // Saves pending changes and closes. The values stay readable in memory.
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    // Open, but the file cannot be written this run.
    bool IsReadOnly() const { return db_ != nullptr && !readOnly_.empty(); }
    const std::string& FilePath() const { return path_; }

    int32_t GetInt(std::string_view key, int32_t def = 0) const;
    float GetFloat(std::string_view key, float def = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view def = {}) const;
    void SetInt(std::string_view key, int32_t value);
    // NaN cannot be stored (the database would keep no value); it is logged
    // and the key keeps its previous value.
    void SetFloat(std::string_view key, float value);
    // Text that is not valid UTF-8, as key or value, is refused (logged, the
    // stored value kept): it could be written into no report or event.
    void SetString(std::string_view key, std::string_view value);
    void Set(const SettingsEntry& entry);

    // A value given as text (the runner's --set KEY=VALUE) typed as the game
    // reads it: a whole number is an int, another number a float, anything
    // else text. A whole number outside the int range, a number beyond the
    // float range, an empty key and text that is not UTF-8 are refused with
    // `problem` set: stored as a float or text instead, such a value would
    // read back as missing.
    static bool ParseEntry(std::string_view key, std::string_view text, SettingsEntry& out, std::string& problem);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes every change since the last successful Save in one transaction.
    // On failure nothing of it is written, the changes stay pending and the
    // failure is logged.
    bool Save();
    bool HasUnsavedChanges() const { return deleteAll_ || !dirty_.empty(); }

    // Every key with its type and value, in key order.
    std::vector<SettingsEntry> All() const;

    // Waits until the commits so far are on the disk (what counts the
    // steady game's work should not count a save made before it).
    void FinishSync();

private:
    using Value = std::variant<int32_t, float, std::string>;

    bool OpenDatabase(std::string& problem, bool& unsound);
    // Opens the file for reading only and checks and loads it; an SQLite
    // result code. Immutable: without the log beside it or any lock.
    int OpenReadOnly(bool immutable);
    // The integrity and schema checks, then the rows loaded; false with the
    // problem and SQLite's result code.
    bool CheckSchema(std::string& problem, int& rc);
    bool LoadRows(std::string& problem);
    void MoveBadFileAside();
    void Put(std::string_view key, Value value);
    // Hands the commits so far to the disk, off the calling thread.
    void SyncInBackground();

    sqlite3* db_ = nullptr;
    std::string path_;
    // Why the file found cannot be written this run; empty when it can. The
    // values are read all the same, and no save is attempted.
    std::string readOnly_;
    bool readOnlyReported_ = false;
    std::map<std::string, Value, std::less<>> values_;
    // Keys written or deleted since the last successful Save.
    std::set<std::string, std::less<>> dirty_;
    bool deleteAll_ = false;
    // The sync thread, and whether commits arrived while it ran.
    std::thread sync_;
    std::atomic<bool> syncRunning_{false};
    std::atomic<bool> syncAgain_{false};
};

// The process's settings, in DataFolder::Path() unless Open() names another
// folder. Main thread only.
class Settings {
public:
    static int32_t GetInt(std::string_view key, int32_t def = 0);
    static float GetFloat(std::string_view key, float def = 0.0f);
    static std::string GetString(std::string_view key, std::string_view def = {});
    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void Set(const SettingsEntry& entry);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static bool Save();
    static std::vector<SettingsEntry> All();

    // Saves and closes the current store, then opens the one in folder.
    static bool Open(const std::string& folder);
    // Saves and closes; the next use opens the data folder's store again.
    static void Close();
    // At quit: the same as Close().
    static void Shutdown();
    // Saves the open store, if any; opens none (the application quit).
    static bool SaveIfOpen();
    // The current store, opened in the data folder if none is.
    static SettingsStore& Store();
};

}  // namespace engine
