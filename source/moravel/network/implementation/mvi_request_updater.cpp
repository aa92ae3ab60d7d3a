/*
 * Runs asynchronous HTTP transfers on one libcurl multi handle, stepped by the per-frame network
 * update. PerformAsync prepares a record, creates the shared updater on demand and passes the
 * record to it; Update then steps libcurl and gives each finished transfer to CompleteTransfer,
 * which calls the callback. Callbacks run inside Update and may start or cancel transfers, so the
 * updating flag decides whether a cancel destroys the updater itself or leaves that to Update.
 */
#include "moravel/network/implementation/mvi_request_updater.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/network/implementation/mvi_curl_library.h"
#include "moravel/network/implementation/mvi_request_record.h"

#include <utility>

namespace
{

// Pending transfers still owned at exit are dropped quietly: the log and the error handlers may already be
// gone by then.
struct UpdaterHolder
{
    std::unique_ptr<mvImplementation::GlobalRequestUpdater> updater;

    ~UpdaterHolder()
    {
        if (nullptr != updater)
        {
            // The updater's destructor does not touch the records' active flags, so they are
            // cleared here before the member is destroyed.
            updater->CancelAll();
        }
    }
};

UpdaterHolder theHolder;

// Clears the updating flag also when a callback throws.
class UpdatingScope
{
public:
    explicit UpdatingScope(bool& flag) : mFlag(flag) { mFlag = true; }
    ~UpdatingScope() { mFlag = false; }

private:
    bool& mFlag;
};

void FailAtOnce(std::unique_ptr<mvImplementation::RequestRecord> record)
{
    // The callback is moved out so that it outlives the record, which is gone before the callback
    // can start another request.
    std::function<void(Moravel::Network::HTTP::Response)> callback = std::move(record->callback);
    record->active = false;
    record.reset();
    callback(Moravel::Network::HTTP::Response::Failure());
}

} // namespace

// The initializer of mMulti reads mCurl, so mCurl must stay declared before mMulti in the class.
mvImplementation::GlobalRequestUpdater::GlobalRequestUpdater()
    : mCurl(GetCurlFunctions()), mMulti(nullptr == mCurl ? nullptr : mCurl->multiInit()), mRunningCount(0),
      mIsUpdating(false)
{
    if (nullptr == mMulti)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "mvInternalError: Something went wrong initializing Curl Multi.");
    }
}

mvImplementation::GlobalRequestUpdater::~GlobalRequestUpdater()
{
    // Easy handles must leave the multi handle before it is cleaned up and before their records
    // are destroyed.
    for (const std::unique_ptr<RequestRecord>& record : mRequests)
    {
        if (nullptr != mMulti)
        {
            mCurl->multiRemoveHandle(mMulti, record->easy);
        }
    }
    if (nullptr != mMulti)
    {
        mCurl->multiCleanup(mMulti);
    }
    mRequests.clear();
}

bool mvImplementation::GlobalRequestUpdater::AddRequest(std::unique_ptr<RequestRecord>& record)
{
    // A null mCurl implies a null mMulti, so the first test also guards the call through mCurl.
    // The record is moved only after libcurl accepts its handle, so on false the caller still owns
    // it.
    if (nullptr == mMulti || nullptr == record->easy ||
        CURLM_OK != mCurl->multiAddHandle(mMulti, record->easy))
    {
        return false;
    }
    mRequests.push_back(std::move(record));
    return true;
}

void mvImplementation::GlobalRequestUpdater::CancelAll()
{
    for (const std::unique_ptr<RequestRecord>& record : mRequests)
    {
        record->active = false;
        if (nullptr != mMulti)
        {
            mCurl->multiRemoveHandle(mMulti, record->easy);
        }
    }
    mRequests.clear();
    mRunningCount = 0;
}

void mvImplementation::GlobalRequestUpdater::CompleteTransfer(void* easy, int result)
{
    auto found = mRequests.begin();
    while (mRequests.end() != found && (*found)->easy != easy)
    {
        ++found;
    }
    if (mRequests.end() == found)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "mvInternalError: Expected to find a valid request object.");
        mCurl->multiRemoveHandle(mMulti, easy);
        return;
    }

    // The record leaves the list before its callback runs, so a callback may start, cancel or throw freely.
    std::unique_ptr<RequestRecord> record = std::move(*found);
    mRequests.erase(found);
    record->active = false;
    // The response is built while the record and its received data still exist; the record is
    // destroyed before the callback runs.
    const Moravel::Network::HTTP::Response response =
        (CURLE_OK == result) ? record->MakeResponse() : Moravel::Network::HTTP::Response::Failure();
    std::function<void(Moravel::Network::HTTP::Response)> callback = std::move(record->callback);
    mCurl->multiRemoveHandle(mMulti, record->easy);
    record.reset();

    callback(response);
}

void mvImplementation::GlobalRequestUpdater::Update(float deltaTime)
{
    (void)deltaTime;
    if (nullptr == mMulti)
    {
        if (!mRequests.empty())
        {
            Moravel::Core::Error::ReportError(
                __FILE__, __LINE__,
                "mvInternalError: Expected a valid curl multi handle with active "
                "async requests.");
        }
        CancelAll();
    }
    else
    {
        UpdatingScope updating(mIsUpdating);
        mCurl->multiPerform(mMulti, &mRunningCount);

        int messagesLeft = 0;
        // A callback may have cancelled everything, so the list is tested again before each
        // message is read.
        while (!mRequests.empty())
        {
            CURLMsg* message = mCurl->multiInfoRead(mMulti, &messagesLeft);
            if (nullptr == message)
            {
                break;
            }
            if (CURLMSG_DONE == message->msg)
            {
                // Handle and result are passed by value because a libcurl message does not survive
                // the removal of its handle, which CompleteTransfer performs.
                CompleteTransfer(message->easy_handle, message->data.result);
            }
        }
    }

    if (mRequests.empty())
    {
        if (0 != mRunningCount && nullptr != mMulti)
        {
            Moravel::Core::Error::ReportError(
                __FILE__, __LINE__, "mvInternalError: Expected count to be 0 when requests are empty.");
        }
        // This destroys the object whose method is running, so no member may be used after it. The
        // UpdatingScope above holds a reference to mIsUpdating and must have ended by now.
        theHolder.updater.reset();
    }
}

mvImplementation::GlobalRequestUpdater* mvImplementation::GetGlobalRequestUpdater()
{
    return theHolder.updater.get();
}

void mvImplementation::PerformAsync(std::unique_ptr<RequestRecord>&& record,
                                    std::function<void(Moravel::Network::HTTP::Response)> callback)
{
    // Ownership is taken first, so the caller's pointer is empty whether or not the transfer
    // starts.
    std::unique_ptr<RequestRecord> owned = std::move(record);
    owned->callback = std::move(callback);
    if (nullptr == owned->easy)
    {
        FailAtOnce(std::move(owned));
        return;
    }
    owned->ApplyTransferOptions();

    if (nullptr == theHolder.updater)
    {
        // Construction also registers the updater for the per-frame visit. If AddRequest then
        // refuses the record, the empty updater stays until its next Update or a cancel.
        theHolder.updater.reset(new GlobalRequestUpdater());
    }
    // Marked active only now, so a report that throws above never meets an active record on its way out.
    owned->active = true;
    if (!theHolder.updater->AddRequest(owned))
    {
        FailAtOnce(std::move(owned));
    }
}

void mvImplementation::CancelGlobalRequests()
{
    GlobalRequestUpdater* updater = theHolder.updater.get();
    if (nullptr == updater)
    {
        return;
    }
    updater->CancelAll();
    // Inside its own Update the updater removes itself once it sees no transfers left.
    if (!updater->IsUpdating())
    {
        // Destroying the updater during its Update would pull the list and multi handle from under
        // the running loop.
        theHolder.updater.reset();
    }
}
