#include "RunnerOptions.h"

#include <cmath>
#include <cstdlib>

namespace bearworld {

const char* UsageText() {
    return "usage: bearworld [--scene NAME|INDEX] [--frames N | --seconds S] [--frame-time S]\n"
           "                 [--input FILE] [--data DIR] [--fresh] [--set KEY=VALUE]... [--seed N]\n"
           "                 [--log FILE] [--events FILE] [--report FILE] [--watch OBJECT]... [--quiet]\n";
}

namespace {
bool ParseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}
}  // namespace

bool ParseOptions(const std::vector<std::string>& args, RunnerOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--frames") {
            double n;
            if (!value(v)) return false;
            if (!ParseNumber(v, n) || n < 0 || n != std::floor(n) || n > 1e9) {
                error = "--frames takes a whole number, not '" + v + "'";
                return false;
            }
            o.frames = static_cast<long>(n);
        } else if (a == "--seconds") {
            double s;
            if (!value(v)) return false;
            if (!ParseNumber(v, s) || s < 0 || s > 1e7) {
                error = "--seconds takes a number of seconds, not '" + v + "'";
                return false;
            }
            o.seconds = s;
        } else if (a == "--frame-time") {
            double s;
            if (!value(v)) return false;
            if (!ParseNumber(v, s) || s <= 0 || s > 1) {
                error = "--frame-time takes seconds above 0 and at most 1, not '" + v + "'";
                return false;
            }
            o.frameTime = static_cast<float>(s);
        } else if (a == "--input") {
            if (!value(o.inputFile)) return false;
        } else if (a == "--data") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return false;
        } else if (a == "--fresh") {
            o.fresh = true;
        } else if (a == "--set") {
            if (!value(v)) return false;
            size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0) {
                error = "--set takes KEY=VALUE, not '" + v + "'";
                return false;
            }
            o.settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--seed") {
            double s;
            if (!value(v)) return false;
            if (!ParseNumber(v, s) || s < 0 || s != std::floor(s) || s > 1.8e19) {
                error = "--seed takes a whole number, not '" + v + "'";
                return false;
            }
            o.seed = std::strtoull(v.c_str(), nullptr, 10);
        } else if (a == "--log") {
            if (!value(o.logFile)) return false;
        } else if (a == "--events") {
            if (!value(o.eventsFile)) return false;
        } else if (a == "--report") {
            if (!value(o.reportFile)) return false;
        } else if (a == "--watch") {
            if (!value(v)) return false;
            o.watch.push_back(v);
        } else if (a == "--ads") {
            if (!value(o.ads)) return false;
            if (o.ads != "fill" && o.ads != "nofill" && o.ads != "never") {
                error = "--ads takes fill, nofill or never, not '" + o.ads + "'";
                return false;
            }
        } else if (a == "--consent") {
            if (!value(o.consent)) return false;
            if (o.consent != "allowed" && o.consent != "required-accept" && o.consent != "required-decline") {
                error = "--consent takes allowed, required-accept or required-decline, not '" + o.consent + "'";
                return false;
            }
        } else if (a == "--network") {
            if (!value(o.network)) return false;
            if (o.network != "online" && o.network != "offline") {
                error = "--network takes online or offline, not '" + o.network + "'";
                return false;
            }
        } else if (a == "--remote") {
            if (!value(v)) return false;
            size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0) {
                error = "--remote takes KEY=VALUE, not '" + v + "'";
                return false;
            }
            o.remote.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--quiet") {
            o.quiet = true;
        } else {
            error = "unknown argument '" + a + "'";
            return false;
        }
    }
    if (o.frames && o.seconds) {
        error = "--frames and --seconds cannot be used together";
        return false;
    }
    return true;
}

}  // namespace bearworld
