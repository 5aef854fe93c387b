#include "engine/store/SettingsStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cfloat>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/log/Log.h"
#include "engine/math/TextUtil.h"
#include "engine/store/FileSystem.h"

namespace engine {
namespace {

// Owns one prepared statement; finalised on every path out of a function.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
    sqlite3_stmt* Get() const { return stmt_; }
    void BindText(int index, std::string_view text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return sqlite3_step(stmt_); }
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

// Whether the failure lies in the file itself, as opposed to a passing
// condition (busy, out of memory, out of descriptors, a failing disk) or a
// permission, where the file must be left exactly where it is.
bool IsUnsoundFile(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return true;
        default:
            return false;
    }
}

// A file name as an SQLite URI path: every byte that could end or escape it
// is percent-encoded.
std::string UriPath(const std::string& path) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string DbError(sqlite3* db) { return db ? std::string(sqlite3_errmsg(db)) : std::string("out of memory"); }

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

}  // namespace

const char* ToString(SettingType type) {
    switch (type) {
        case SettingType::Int: return "int";
        case SettingType::Float: return "float";
        case SettingType::String: return "string";
    }
    return "int";
}

std::string SettingsEntry::ValueText() const {
    if (const auto* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
    if (const auto* f = std::get_if<float>(&value)) {
        char text[64];
        auto result = std::to_chars(text, text + sizeof text, *f);
        return std::string(text, result.ptr);
    }
    return std::get<std::string>(value);
}

SettingsStore::~SettingsStore() { Close(); }

bool SettingsStore::Open(const std::string& folder) {
    Close();
    values_.clear();
    dirty_.clear();
    deleteAll_ = false;
    readOnly_.clear();
    readOnlyReported_ = false;
    Files::EnsureFolder(folder);
    path_ = Files::Join(folder, kFileName);
    if (path_.empty()) return false;

    std::string problem;
    bool unsound = false;
    if (Files::Exists(path_)) readOnly_ = Files::WriteProblem(path_);
    if (OpenDatabase(problem, unsound)) {
        if (!readOnly_.empty())
            Log::WriteHeld(LogLevel::Warning, "Settings: '" + path_ + "' cannot be written: " + readOnly_ +
                                                  "; progress is read but will not be saved this run");
        return true;
    }

    if (!unsound) {
        Log::WriteHeld(LogLevel::Error, "Settings: cannot open '" + path_ + "': " + problem +
                                            "; the file is left untouched and settings will not be saved this run");
        return false;
    }
    if (!readOnly_.empty()) {
        // Damaged, but whoever made it unwritable keeps it where it is.
        Log::WriteHeld(LogLevel::Error, "Settings: '" + path_ + "' is not a usable settings database (" + problem +
                                            ") and cannot be moved aside: " + readOnly_ +
                                            "; settings start empty and will not be saved this run");
        values_.clear();
        return false;
    }
    Log::WriteHeld(LogLevel::Error, "Settings: '" + path_ + "' is not a usable settings database (" + problem + ")");
    MoveBadFileAside();
    values_.clear();
    if (OpenDatabase(problem, unsound)) return true;
    Log::WriteHeld(LogLevel::Error,
                   "Settings: cannot create a new '" + path_ + "': " + problem + "; settings will not be saved this run");
    return false;
}

bool SettingsStore::OpenDatabase(std::string& problem, bool& unsound) {
    const bool fileExisted = Files::Exists(path_);
    auto fail = [&](int rc, std::string what) {
        problem = std::move(what);
        unsound = fileExisted && IsUnsoundFile(rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    };
    if (fileExisted && !Files::IsRegularFile(path_)) return fail(SQLITE_CANTOPEN, "it is not a regular file");
    if (fileExisted && ::access(path_.c_str(), R_OK) != 0)
        return fail(SQLITE_CANTOPEN, "it cannot be read (" + std::string(std::strerror(errno)) + ")");

    if (!readOnly_.empty()) {
        // Read as it is, with nothing created beside it: without a log left
        // beside it the file alone holds every save. A log must be read, which
        // needs a shared-memory file; when that cannot be made either, the
        // file alone is read.
        std::error_code ec;
        const bool hasLog = Files::Exists(path_ + "-wal") && std::filesystem::file_size(path_ + "-wal", ec) > 0;
        int rc = OpenReadOnly(!hasLog);
        if (hasLog && (rc & 0xff) == SQLITE_CANTOPEN) rc = OpenReadOnly(true);
        if (rc != SQLITE_OK) return fail(rc, DbError(db_));
        return true;
    }

    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc, DbError(db_));
    // Until the file is found sound, closing must not fold a log left beside
    // it into it: a file moved aside is exactly the one found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Another process of the game could hold the file for a moment.
    sqlite3_busy_timeout(db_, 1000);
    // The library falls back to read-only without saying so when the file
    // cannot be written; every later Save would then fail.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        readOnly_ = "the database cannot be written";
        return OpenDatabase(problem, unsound);
    }
    if (!CheckSchema(problem, rc)) return fail(rc, problem);
    // Everything that can find the file unusable runs before anything writes
    // to it, so a file moved aside is exactly what was found.
    if (!CheckSchema(problem, rc)) return fail(rc, problem);

    // WAL with synchronous=NORMAL: a commit appends to the log without
    // waiting for the disk, which keeps every commit through a kill or crash
    // of the application (the system holds the written pages), and a torn
    // append is ignored on the next open, so a save cut short leaves the
    // previous contents. The log reaches the disk at each checkpoint, which
    // the store runs on its own thread after a save (see SyncInBackground),
    // never inside one: automatic checkpoints are off. In DELETE mode the
    // commit point is the journal's unlink, whose durability depends on a
    // folder sync.
    {
        Statement mode(db_, "PRAGMA journal_mode=WAL");
        if (!mode.Ok()) return fail(sqlite3_errcode(db_), DbError(db_));
        rc = mode.Step();
        if (rc != SQLITE_ROW) return fail(rc, DbError(db_));
        const unsigned char* name = sqlite3_column_text(mode.Get(), 0);
        if (!name || std::string_view(reinterpret_cast<const char*>(name)) != "wal") {
            // Still atomic and durable with FULL sync, only slower to commit.
            Log::Warning("Settings: '" + path_ + "' keeps its rollback journal (no WAL on this file system)");
        }
    }
    rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, DbError(db_));
    rc = sqlite3_exec(db_,
                      "CREATE TABLE IF NOT EXISTS settings("
                      "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, DbError(db_));
    // Sound: the close at quit checkpoints the log into the file, synced.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return true;
}

int SettingsStore::OpenReadOnly(bool immutable) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    const std::string uri = UriPath(path_) + (immutable ? "?immutable=1" : "?mode=ro");
    int rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) return rc;
    sqlite3_busy_timeout(db_, 1000);
    std::string problem;
    if (!CheckSchema(problem, rc)) return rc == SQLITE_OK ? SQLITE_CORRUPT : rc;
    return SQLITE_OK;
}

bool SettingsStore::CheckSchema(std::string& problem, int& rc) {
    auto fail = [&](int code, std::string what) {
        rc = code;
        problem = std::move(what);
        return false;
    };
    // What the file declares is not run: no trigger, view or default of its
    // own reaches the game's saves.
    rc = sqlite3_exec(db_, "PRAGMA trusted_schema=OFF", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, DbError(db_));
    {
        // A damaged page may sit where a plain read of the rows never looks,
        // and an index may disagree with its table; the full check is cheap
        // on a file this small.
        Statement check(db_, "PRAGMA integrity_check(1)");
        if (!check.Ok()) return fail(sqlite3_errcode(db_), DbError(db_));
        rc = check.Step();
        if (rc != SQLITE_ROW) return fail(rc, DbError(db_));
        const unsigned char* verdict = sqlite3_column_text(check.Get(), 0);
        std::string text = verdict ? reinterpret_cast<const char*>(verdict) : "";
        if (text != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + TextUtil::Escaped(text));
    }
    bool hasTable = false;
    {
        // The store's table and the index of its key are all a settings file
        // holds; a trigger would run inside every save, a view would stand
        // in for the table.
        Statement schema(db_, "SELECT type, name FROM sqlite_master");
        if (!schema.Ok()) return fail(sqlite3_errcode(db_), DbError(db_));
        while ((rc = schema.Step()) == SQLITE_ROW) {
            auto column = [&](int i) {
                const unsigned char* t = sqlite3_column_text(schema.Get(), i);
                return std::string(t ? reinterpret_cast<const char*>(t) : "");
            };
            const std::string type = column(0), name = column(1);
            if (type == "table" && name == "settings") {
                hasTable = true;
                continue;
            }
            if (type == "index" && name == "sqlite_autoindex_settings_1") continue;
            return fail(SQLITE_CORRUPT, "it holds the " + TextUtil::Escaped(type) + " '" + TextUtil::Escaped(name) +
                                            "' besides the settings table");
        }
        if (rc != SQLITE_DONE) return fail(rc, DbError(db_));
    }
    if (!hasTable) {
        rc = SQLITE_OK;
        return true;
    }
    Statement shape(db_, "SELECT key, type, value FROM settings LIMIT 0");
    if (!shape.Ok()) return fail(SQLITE_CORRUPT, "a settings table of another shape: " + DbError(db_));
    // Without 'key' as its one primary key, every save would add rows
    // beside the old ones instead of replacing them.
    Statement columns(db_, "SELECT name, pk FROM pragma_table_info('settings') WHERE pk > 0");
    if (!columns.Ok()) return fail(sqlite3_errcode(db_), DbError(db_));
    int keys = 0;
    bool keyIsKey = false;
    while ((rc = columns.Step()) == SQLITE_ROW) {
        ++keys;
        const unsigned char* column = sqlite3_column_text(columns.Get(), 0);
        keyIsKey |= column && std::string_view(reinterpret_cast<const char*>(column)) == "key";
    }
    if (rc != SQLITE_DONE) return fail(rc, DbError(db_));
    if (keys != 1 || !keyIsKey) return fail(SQLITE_CORRUPT, "a settings table whose primary key is not 'key' alone");
    // The rows could not be read: damage the checks above did not see.
    if (!LoadRows(problem)) return fail(SQLITE_CORRUPT, problem);
    rc = SQLITE_OK;
    return true;
}

bool SettingsStore::LoadRows(std::string& problem) {
    Statement rows(db_, "SELECT key, type, value FROM settings");
    if (!rows.Ok()) {
        problem = DbError(db_);
        return false;
    }
    int rc;
    while ((rc = rows.Step()) == SQLITE_ROW) {
        sqlite3_stmt* s = rows.Get();
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
            Log::WriteHeld(LogLevel::Warning, "Settings: ignored a stored value whose key is not text in '" + path_ + "'");
            continue;
        }
        if (static_cast<size_t>(sqlite3_column_bytes(s, 0)) > kMaxTextBytes) {
            Log::WriteHeld(LogLevel::Warning, "Settings: ignored a stored key longer than " +
                                                  std::to_string(kMaxTextBytes) + " bytes in '" + path_ + "'");
            continue;
        }
        const char* keyData = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key(keyData ? keyData : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        const sqlite3_int64 type = sqlite3_column_int64(s, 1);
        const int storage = sqlite3_column_type(s, 2);
        // A row this version cannot read stays in the file untouched: it is
        // only replaced when the game writes that key again.
        auto ignore = [&](const char* why) {
            Log::WriteHeld(LogLevel::Warning,
                           "Settings: ignored stored key '" + TextUtil::Escaped(key) + "' in '" + path_ + "': " + why);
        };
        // Text that is not UTF-8 could not be written into a report or an
        // event; such a row stays in the file as it is.
        if (!TextUtil::IsValidUtf8(key)) {
            ignore("the key is not valid UTF-8");
            continue;
        }
        if (type == static_cast<int>(SettingType::Int)) {
            if (storage != SQLITE_INTEGER) {
                ignore("integer key without an integer value");
                continue;
            }
            sqlite3_int64 v = sqlite3_column_int64(s, 2);
            if (v < INT32_MIN || v > INT32_MAX) {
                ignore("integer out of range");
                continue;
            }
            values_[key] = static_cast<int32_t>(v);
        } else if (type == static_cast<int>(SettingType::Float)) {
            if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) {
                ignore("float key without a number");
                continue;
            }
            values_[key] = static_cast<float>(sqlite3_column_double(s, 2));
        } else if (type == static_cast<int>(SettingType::String)) {
            if (storage != SQLITE_TEXT) {
                ignore("text key without a text value");
                continue;
            }
            if (static_cast<size_t>(sqlite3_column_bytes(s, 2)) > kMaxTextBytes) {
                ignore("the text is longer than 65536 bytes");
                continue;
            }
            const char* data = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            std::string text(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(s, 2)));
            if (!TextUtil::IsValidUtf8(text)) {
                ignore("the text is not valid UTF-8");
                continue;
            }
            values_[key] = std::move(text);
        } else {
            ignore("unknown value type");
        }
    }
    if (rc != SQLITE_DONE) {
        problem = DbError(db_);
        values_.clear();
        return false;
    }
    return true;
}

void SettingsStore::MoveBadFileAside() {
    std::string aside = path_ + ".bad-" + TimeStamp();
    for (int n = 2; Files::Exists(aside); ++n) aside = path_ + ".bad-" + TimeStamp() + "-" + std::to_string(n);
    if (std::rename(path_.c_str(), aside.c_str()) != 0) {
        Log::WriteHeld(LogLevel::Error, "Settings: could not move the bad '" + path_ + "' aside; it is left in place");
        return;
    }
    // The log and journal belong to the bad file; next to a new database they
    // would be replayed into it.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::string side = path_ + suffix;
        if (Files::Exists(side) && std::rename(side.c_str(), (aside + suffix).c_str()) != 0)
            Log::WriteHeld(LogLevel::Error, "Settings: could not move '" + side + "' aside");
    }
    Log::WriteHeld(LogLevel::Error, "Settings: kept the bad file as '" + aside + "' and started with empty settings");
}

void SettingsStore::Close() {
    if (!db_) return;
    Save();
    FinishSync();
    // The last connection to close checkpoints the log into the file, synced.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SettingsStore::SyncInBackground() {
    syncAgain_ = true;
    // A running thread looks for new commits before it ends.
    if (syncRunning_.exchange(true)) return;
    if (sync_.joinable()) sync_.join();
    sync_ = std::thread([this, path = path_] {
        // A connection of its own: the game's connection stays on the main
        // thread. A passive checkpoint never blocks the next save.
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);
            db = nullptr;
        }
        if (db) sqlite3_busy_timeout(db, 1000);
        for (;;) {
            while (syncAgain_.exchange(false))
                if (db) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            syncRunning_ = false;
            // A save that came in just now saw this thread still running.
            if (!syncAgain_ || syncRunning_.exchange(true)) break;
        }
        sqlite3_close_v2(db);
    });
}

void SettingsStore::FinishSync() {
    if (sync_.joinable()) sync_.join();
}

int32_t SettingsStore::GetInt(std::string_view key, int32_t def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : def;
}

float SettingsStore::GetFloat(std::string_view key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(def);
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(def);
}

void SettingsStore::Put(std::string_view key, Value value) {
    const auto* text = std::get_if<std::string>(&value);
    if (key.size() > kMaxTextBytes || (text && text->size() > kMaxTextBytes)) {
        Log::Warning("Settings: refused key '" + TextUtil::Escaped(key.substr(0, 64)) + "': longer than " +
                     std::to_string(kMaxTextBytes) + " bytes; the stored value is kept");
        return;
    }
    if (!TextUtil::IsValidUtf8(key) || (text && !TextUtil::IsValidUtf8(*text))) {
        Log::Warning("Settings: refused key '" + TextUtil::Escaped(key) + "'" +
                     (text ? " with text '" + TextUtil::Escaped(*text) + "'" : std::string()) +
                     ": not valid UTF-8; the stored value is kept");
        return;
    }
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (it->second == value) return;
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    dirty_.emplace(key);
}

void SettingsStore::SetInt(std::string_view key, int32_t value) { Put(key, value); }

void SettingsStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        Log::Warning("Settings: refused NaN for key '" + std::string(key) + "'");
        return;
    }
    Put(key, value);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

void SettingsStore::Set(const SettingsEntry& entry) {
    if (const auto* i = std::get_if<int32_t>(&entry.value))
        SetInt(entry.key, *i);
    else if (const auto* f = std::get_if<float>(&entry.value))
        SetFloat(entry.key, *f);
    else
        SetString(entry.key, std::get<std::string>(entry.value));
}

bool SettingsStore::ParseEntry(std::string_view key, std::string_view text, SettingsEntry& out,
                               std::string& problem) {
    auto refuse = [&](std::string why) {
        problem = std::move(why);
        return false;
    };
    if (key.empty()) return refuse("the key is empty");
    if (!TextUtil::IsValidUtf8(key)) return refuse("the key is not valid UTF-8");
    if (!TextUtil::IsValidUtf8(text)) return refuse("the value is not valid UTF-8");
    out.key = std::string(key);
    // Whole numbers: digits with an optional sign, in full width.
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) {
        const char* begin = text.data() + (text.front() == '+' ? 1 : 0);
        long long n = 0;
        auto [end, ec] = std::from_chars(begin, text.data() + text.size(), n);
        if (ec != std::errc() || end != text.data() + text.size() || n < INT32_MIN || n > INT32_MAX)
            return refuse("the whole number " + std::string(text) + " is outside " + std::to_string(INT32_MIN) +
                          ".." + std::to_string(INT32_MAX));
        out.type = SettingType::Int;
        out.value = static_cast<int32_t>(n);
        return true;
    }
    std::string copy(text);
    char* end = nullptr;
    errno = 0;
    double d = copy.empty() ? 0 : std::strtod(copy.c_str(), &end);
    if (!copy.empty() && end == copy.c_str() + copy.size() && std::isfinite(d)) {
        if (std::fabs(d) > static_cast<double>(FLT_MAX))
            return refuse("the number " + copy + " is beyond the float range");
        out.type = SettingType::Float;
        out.value = static_cast<float>(d);
        return true;
    }
    out.type = SettingType::String;
    out.value = std::move(copy);
    return true;
}

bool SettingsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void SettingsStore::DeleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    // Also when the key is not in memory: a stored row this version ignored
    // is removed by an explicit delete.
    dirty_.emplace(key);
}

void SettingsStore::DeleteAll() {
    values_.clear();
    dirty_.clear();
    deleteAll_ = true;
}

bool SettingsStore::Save() {
    if (!HasUnsavedChanges()) return true;
    if (!db_) {
        Log::Error("Settings: cannot save " + std::to_string(dirty_.size()) + " changed keys: '" + path_ +
                   "' is not open");
        return false;
    }
    if (!readOnly_.empty()) {
        // Said once: the open already told why, and every save of the run
        // would say the same.
        if (!readOnlyReported_)
            Log::Error("Settings: not saving " + std::to_string(dirty_.size()) + " changed keys: '" + path_ +
                       "' cannot be written: " + readOnly_);
        readOnlyReported_ = true;
        return false;
    }
    auto fail = [&](const std::string& step) {
        std::string error = DbError(db_);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        Log::Error("Settings: save to '" + path_ + "' failed (" + step + "): " + error +
                   "; the previous contents are kept");
        return false;
    };

    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("begin");
    if (deleteAll_ && sqlite3_exec(db_, "DELETE FROM settings", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("delete all");
    {
        Statement upsert(db_, "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)");
        Statement remove(db_, "DELETE FROM settings WHERE key = ?1");
        if (!upsert.Ok() || !remove.Ok()) return fail("prepare");
        for (const std::string& key : dirty_) {
            auto it = values_.find(key);
            Statement& statement = it == values_.end() ? remove : upsert;
            statement.BindText(1, key);
            if (it != values_.end()) {
                const Value& value = it->second;
                sqlite3_bind_int(upsert.Get(), 2, static_cast<int>(value.index()));
                if (const auto* i = std::get_if<int32_t>(&value))
                    sqlite3_bind_int64(upsert.Get(), 3, *i);
                else if (const auto* f = std::get_if<float>(&value))
                    sqlite3_bind_double(upsert.Get(), 3, static_cast<double>(*f));
                else
                    upsert.BindText(3, std::get<std::string>(value));
            }
            int rc = statement.Step();
            statement.Reset();
            if (rc != SQLITE_DONE) return fail("write '" + key + "'");
        }
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("commit");
    dirty_.clear();
    deleteAll_ = false;
    SyncInBackground();
    return true;
}

std::vector<SettingsEntry> SettingsStore::All() const {
    std::vector<SettingsEntry> entries;
    entries.reserve(values_.size());
    for (const auto& [key, value] : values_)
        entries.push_back(SettingsEntry{key, static_cast<SettingType>(value.index()), value});
    return entries;
}

namespace {

std::unique_ptr<SettingsStore>& CurrentStore() {
    // The store saves from its destructor when the process ends without a
    // Shutdown(); the log must outlive it, so its state is built first.
    Log::Lines();
    static std::unique_ptr<SettingsStore> store;
    return store;
}

}  // namespace

SettingsStore& Settings::Store() {
    auto& store = CurrentStore();
    if (!store) {
        store = std::make_unique<SettingsStore>();
        store->Open(DataFolder::Path());
    }
    return *store;
}

bool Settings::Open(const std::string& folder) {
    Close();
    auto& store = CurrentStore();
    store = std::make_unique<SettingsStore>();
    return store->Open(folder);
}

void Settings::Close() {
    auto& store = CurrentStore();
    if (store) store->Close();
    store.reset();
}

void Settings::Shutdown() { Close(); }

bool Settings::SaveIfOpen() {
    auto& store = CurrentStore();
    return store ? store->Save() : true;
}

int32_t Settings::GetInt(std::string_view key, int32_t def) { return Store().GetInt(key, def); }
float Settings::GetFloat(std::string_view key, float def) { return Store().GetFloat(key, def); }
std::string Settings::GetString(std::string_view key, std::string_view def) { return Store().GetString(key, def); }
void Settings::SetInt(std::string_view key, int32_t value) { Store().SetInt(key, value); }
void Settings::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
void Settings::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
void Settings::Set(const SettingsEntry& entry) { Store().Set(entry); }
bool Settings::HasKey(std::string_view key) { return Store().HasKey(key); }
void Settings::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void Settings::DeleteAll() { Store().DeleteAll(); }
bool Settings::Save() { return Store().Save(); }
std::vector<SettingsEntry> Settings::All() { return Store().All(); }

}  // namespace engine
