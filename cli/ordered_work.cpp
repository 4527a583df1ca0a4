/*
 * Runs jobs on other threads and writes their texts on the calling thread in the order of the
 * adds. A batch goes from next_ to the back of batches_, is taken by a thread and marked done,
 * then is written from the front and kept in spare_ for its buffers. mutex_ guards changes to the
 * queue, the counts and the done flags; the calling thread alone touches next_, spare_ and write_.
 */
#include "cli/ordered_work.h"

#include <system_error>

namespace orvex::cli {

namespace {

constexpr std::size_t kThreads = 2;
// Enough to keep every thread busy while the oldest batch is written.
constexpr std::size_t kBatchesInHand = 2 * kThreads + 2;

} // namespace

OrderedWork::OrderedWork(Writer write)
    : write_(std::move(write))
    , next_(std::make_unique<Batch>())
{
    try {
        for (std::size_t i = 0; i < kThreads; ++i)
            threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // The threads there are do the work; with none, add does it.
    }
}

OrderedWork::~OrderedWork()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void OrderedWork::add(Job job)
{
    // Read without the lock, since only the calling thread changes batches_. With 2 threads the
    // limit is 2 * 2 + 2 = 6 batches.
    while (batches_.size() >= kBatchesInHand)
        writeOldest();
    std::unique_ptr<Batch> batch = std::move(next_);
    if (spare_.empty()) {
        next_ = std::make_unique<Batch>();
    } else {
        next_ = std::move(spare_.back());
        spare_.pop_back();
    }
    batch->job = std::move(job);
    if (threads_.empty())
        run(*batch);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        batches_.push_back(std::move(batch));
    }
    changed_.notify_all();
    if (threads_.empty())
        writeOldest();
}

void OrderedWork::finish()
{
    while (!batches_.empty())
        writeOldest();
}

void OrderedWork::run(Batch& batch)
{
    try {
        batch.job(batch.input, batch.text);
    } catch (...) {
        batch.error = std::current_exception();
    }
}

void OrderedWork::work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // With 3 written, 2 queued and started_ at 4, 4 < 3 + 2 holds and the free batch is at
        // index 4 - 3 = 1.
        changed_.wait(lock, [this] { return stopping_ || started_ < written_ + batches_.size(); });
        if (stopping_)
            return;
        // The calling thread leaves a batch alone until it is done.
        Batch& batch = *batches_[started_ - written_];
        ++started_;
        lock.unlock();
        run(batch);
        lock.lock();
        batch.done = true;
        changed_.notify_all();
    }
}

void OrderedWork::writeOldest()
{
    std::unique_ptr<Batch> batch;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return batches_.front()->done || threads_.empty(); });
        batch = std::move(batches_.front());
        batches_.pop_front();
        ++written_;
        // No thread counted this batch, and started_ must not fall behind written_, or their
        // unsigned difference would wrap.
        if (threads_.empty())
            ++started_;
    }
    // Kept aside so that the text made before the failure is written and the batch is reset before
    // the throw.
    const std::exception_ptr error = batch->error;
    write_(batch->text);
    batch->job = nullptr;
    batch->input.clear();
    batch->text.clear();
    batch->error = nullptr;
    batch->done = false;
    spare_.push_back(std::move(batch));
    if (error)
        std::rethrow_exception(error);
}

} // namespace orvex::cli
