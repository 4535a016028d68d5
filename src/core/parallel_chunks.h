#pragma once
// One pass over many records on several threads: the records are cut into
// chunks of a fixed size, and each thread takes the next chunk not yet taken
// until none is left or the pass is cancelled. Platform-neutral; the caller
// decides what a chunk computes and how the chunks' results are merged
// (exact counts add up, maxima of groups that a chunk holds whole stay apart).
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// The threads a pass runs on: ZELK_THREADS when it is a number from 1 to 1024,
// else the processors the system reports (at least 1).
int PassThreadCount();

// work(share) for shares 0 .. threads - 1 at once, share 0 on the calling
// thread; returns when all are done, and the first exception of any is
// rethrown then.
void RunShares(int threads, const std::function<void(int share)>& work);

// From now on the threads that RunShares (and every pass) starts are kept
// for the next ones, parked until the process ends, instead of ending with
// their work: a short run of many passes (a command of the console tool)
// otherwise starts a dozen threads for each, each start a new stack mapped
// while the others fault. A thread that is busy is never waited for: a
// call that finds too few parked starts more.
void KeepPassThreadsToTheExit();

// Shared between a pass and whoever watches it (another thread may read
// ChunksDone and set Cancelled at any time).
struct TPassControl {
    std::atomic<bool> Cancelled{false};
    std::atomic<int64_t> ChunksDone{0};
};

// work(chunk, begin, end) for every chunk [begin, end) of [0, count), chunk
// sizes chunkSize except the last, on threads threads (the calling thread is
// one of them; 1 runs everything in order on the caller). Chunks are taken
// in rising order, so a prefix of them finishes first. Returns when every
// thread has stopped: all chunks done, or the pass cancelled (then some are
// not done). An exception of work cancels the pass and is rethrown here.
void RunChunks(int64_t count, int64_t chunkSize, int threads, TPassControl& control,
               const std::function<void(int64_t chunk, int64_t begin, int64_t end)>& work);

// As RunChunks, for a pass whose threads keep state of their own: each
// thread has a share, 0 (the calling thread) up to threads - 1, that work is
// given with every chunk, and a thread that took any chunk calls
// finish(share) once it finds none left, before RunChunksInShares returns.
void RunChunksInShares(int64_t count, int64_t chunkSize, int threads, TPassControl& control,
                       const std::function<void(int share, int64_t chunk, int64_t begin, int64_t end)>& work,
                       const std::function<void(int share)>& finish);

// The chunks of several inputs (the logs of one command) on one set of
// threads, read side by side: the threads are spread evenly over the inputs,
// each takes the next chunk of its own, and once that has none left it
// helps the input with the most chunks left. A share thus touches few
// inputs. work(share, input, chunk, begin, end) for every chunk of
// [0, counts[input]) of every input, and finish as RunChunksInShares's.
void RunChunksOfInputs(const std::vector<int64_t>& counts, int64_t chunkSize, int threads, TPassControl& control,
                       const std::function<void(int share, size_t input, int64_t chunk, int64_t begin, int64_t end)>& work,
                       const std::function<void(int share)>& finish);

// A pass and the work that follows from it on one set of threads: chunks
// 0 .. chunks - 1 in rising order, and pieces 0 .. pieces - 1, piece p once
// chunks [0, needed(p)) are all done (needed not falling with p). A thread
// takes a piece that is ready before the next chunk, so that the pieces'
// work overlaps the pass. chunkWork(share, chunk) and pieceWork(share,
// piece) as RunChunksInShares' work; ChunksDone counts both. An exception
// of either cancels the pass and is rethrown here. Each thread calls
// finish(share), when given, once it finds nothing left to take.
void RunChunksThenPieces(int64_t chunks, int64_t pieces, const std::function<int64_t(int64_t piece)>& needed,
                         int threads, TPassControl& control, const std::function<void(int share, int64_t chunk)>& chunkWork,
                         const std::function<void(int share, int64_t piece)>& pieceWork,
                         const std::function<void(int share)>& finish = {});

// ceil(count / chunkSize) for count >= 0, chunkSize >= 1.
inline int64_t ChunkCountOf(int64_t count, int64_t chunkSize) { return (count + chunkSize - 1) / chunkSize; }
