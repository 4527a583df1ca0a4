#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvex::cli {

// Turns batches of frames into output text on threads of their own while the calling thread
// reads the capture, and hands the texts to write on the calling thread in the order the batches
// were added: the machine's cores share the formatting, and the output is what one thread
// would write. Only a few batches are in hand at a time and their buffers are used again, so
// memory stays small and fresh pages few however long the capture. Without threads to be had,
// each batch is done at once on the calling thread.
class OrderedWork
{
public:
    // Writes one batch's text out; it may throw (an output that fails), which ends the work.
    using Writer = std::function<void(std::string& text)>;
    // Appends a batch's text to text, from the input filled for it. What it throws is thrown
    // again by the add or finish call that writes the batch, after the text it wrote before.
    using Job = std::function<void(std::string_view input, std::string& text)>;

    explicit OrderedWork(Writer write);
    // Stops the threads; batches not yet written are dropped.
    ~OrderedWork();
    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    // The input of the next batch, empty, to fill before add.
    std::string& input() { return next_->input; }
    // Adds the next batch; while too many are in hand, first writes the oldest once it is done.
    void add(Job job);
    // Writes every batch in hand once it is done.
    void finish();

private:
    struct Batch
    {
        Job job;
        std::string input;
        std::string text;
        std::exception_ptr error;
        bool done = false;
    };

    void work();
    void writeOldest();
    static void run(Batch& batch);

    Writer write_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // The batches added and not written yet, oldest first; the first one no thread has taken
    // is at started_ - written_.
    std::deque<std::unique_ptr<Batch>> batches_;
    std::size_t written_ = 0;
    std::size_t started_ = 0;
    bool stopping_ = false;
    // The batch being filled, and written ones kept for their buffers.
    std::unique_ptr<Batch> next_;
    std::vector<std::unique_ptr<Batch>> spare_;
};

} // namespace orvex::cli
