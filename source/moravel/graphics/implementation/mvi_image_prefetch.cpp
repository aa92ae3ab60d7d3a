#include "moravel/graphics/implementation/mvi_image_prefetch.h"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>

namespace mvImplementation
{

namespace
{

struct PrefetchEntry
{
    Moravel::String file;
    PixelBuffer pixels;
    bool decoded = false;
};

// The queue and its one thread, which runs from the first request until a stop and sleeps while nothing is
// left to decode. An entry stays where it is in the list while the thread decodes it: only a take (once it is
// decoded) or the stop (once the thread has ended) removes it.
class Prefetcher
{
public:
    ~Prefetcher() { Stop(); }

    void Add(const Moravel::String& file)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (FindEntry(file) != mEntries.end())
        {
            return;
        }
        mEntries.push_back(PrefetchEntry{file, PixelBuffer(), false});
        if (!mWorker.joinable())
        {
            try
            {
                mWorker = std::thread(&Prefetcher::Run, this);
            }
            catch (const std::system_error&)
            {
                // No thread to be had: the texture manager decodes every file itself.
                mEntries.clear();
                return;
            }
        }
        mWork.notify_one();
    }

    PixelBuffer Take(const Moravel::String& file)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        const auto entry = FindEntry(file);
        if (entry == mEntries.end())
        {
            return PixelBuffer();
        }
        mDecoded.wait(lock, [&entry] { return entry->decoded; });
        PixelBuffer pixels = std::move(entry->pixels);
        mEntries.erase(entry);
        return pixels;
    }

    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStopping = true;
        }
        mWork.notify_all();
        if (mWorker.joinable())
        {
            mWorker.join();
        }
        std::lock_guard<std::mutex> lock(mMutex);
        mEntries.clear();
        mStopping = false;
    }

private:
    std::list<PrefetchEntry>::iterator FindEntry(const Moravel::String& file)
    {
        return std::find_if(mEntries.begin(), mEntries.end(),
                            [&file](const PrefetchEntry& entry) { return entry.file == file; });
    }

    std::list<PrefetchEntry>::iterator FindUndecoded()
    {
        return std::find_if(mEntries.begin(), mEntries.end(),
                            [](const PrefetchEntry& entry) { return !entry.decoded; });
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        while (true)
        {
            mWork.wait(lock, [this] { return mStopping || FindUndecoded() != mEntries.end(); });
            if (mStopping)
            {
                return;
            }
            const auto entry = FindUndecoded();
            const Moravel::String file = entry->file;
            lock.unlock();
            PixelBuffer pixels = LoadImageFileQuietly(file);
            lock.lock();
            entry->pixels = std::move(pixels);
            entry->decoded = true;
            mDecoded.notify_all();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWork;
    std::condition_variable mDecoded;
    std::list<PrefetchEntry> mEntries;
    std::thread mWorker;
    bool mStopping = false;
};

Prefetcher& ThePrefetcher()
{
    static Prefetcher prefetcher;
    return prefetcher;
}

} // namespace

void PrefetchImageFile(const Moravel::String& filename)
{
    ThePrefetcher().Add(filename);
}

PixelBuffer TakePrefetchedImage(const Moravel::String& filename)
{
    return ThePrefetcher().Take(filename);
}

void StopImagePrefetch()
{
    ThePrefetcher().Stop();
}

} // namespace mvImplementation
