#pragma once

// Drives the asynchronous HTTP transfers through one libcurl multi handle. It exists only while transfers are
// owned: the first PerformAsync after a quiet period creates it, and its own Update destroys it once the last
// transfer has completed.

#include "moravel/network/mv_http_response.h"
#include "moravel/network/mv_network_updatable.h"

#include <functional>
#include <list>
#include <memory>

typedef void CURLM;

namespace mvImplementation
{

struct CurlFunctions;
struct RequestRecord;

class GlobalRequestUpdater : public NetworkUpdatable
{
public:
    GlobalRequestUpdater();
    ~GlobalRequestUpdater() override;

    // Takes the record and starts its transfer; false when the transfer cannot be started, in which case the
    // record is handed back untouched.
    bool AddRequest(std::unique_ptr<RequestRecord>& record);

    // One non-blocking step of every transfer, then the callbacks of the finished ones. May destroy this
    // updater; nothing of it is touched afterwards.
    void Update(float deltaTime) override;

    // Drops every transfer without calling its callback.
    void CancelAll();

    bool IsUpdating() const { return mIsUpdating; }

private:
    void CompleteTransfer(void* easy, int result);

    std::list<std::unique_ptr<RequestRecord>> mRequests;
    const CurlFunctions* mCurl;
    CURLM* mMulti;
    int mRunningCount;
    bool mIsUpdating;
};

// The process-wide updater, null while no transfer is owned.
GlobalRequestUpdater* GetGlobalRequestUpdater();

// Starts an asynchronous transfer; when it cannot be started the callback is called at once with the
// failure response.
void PerformAsync(std::unique_ptr<RequestRecord>&& record,
                  std::function<void(Moravel::Network::HTTP::Response)> callback);

// Drops every pending transfer and the updater without calling any callback.
void CancelGlobalRequests();

} // namespace mvImplementation
