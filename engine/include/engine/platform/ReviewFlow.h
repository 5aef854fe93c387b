#pragma once
// The simulated in-app review service of the store: a flow is requested,
// then launched with the answer of the request. Each step ends with a
// success flag, a done flag and an error code, through the main-thread
// queue. Tests and the runner choose the outcomes.
#include <functional>
#include <string>

namespace engine {

enum class ReviewErrorCode : uint8_t { NoError, NetworkError, ServiceUnavailable, InternalError };
const char* ToString(ReviewErrorCode code);

struct ReviewInfo {
    int token = 0;
};

struct ReviewResult {
    bool isSuccessful = false;
    bool isDone = false;
    ReviewErrorCode error = ReviewErrorCode::NoError;
    ReviewInfo info;
};

class ReviewFlow {
public:
    static void Request(std::function<void(const ReviewResult&)> onDone);
    static void Launch(const ReviewInfo& info, std::function<void(const ReviewResult&)> onDone);
};

class ReviewSim {
public:
    // NoError makes the step succeed.
    static void SetRequestOutcome(ReviewErrorCode code);
    static void SetLaunchOutcome(ReviewErrorCode code);
    static int Requests();
    static int Launches();
    static void Reset();
};

}  // namespace engine
