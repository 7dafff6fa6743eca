#pragma once

namespace testkit {

// How far the process's peak resident set rises over a stretch of a test, for answers that must
// not take memory in proportion to what a peer claims. Linux only (/proc/self).
class PeakGrowth {
public:
    // Starts the stretch: the kernel's peak mark is brought down to the resident set of now
    // (clear_refs "5"). Where that is refused, the earlier peak stays in the mark, so the growth
    // read can only come out larger than the true one, never smaller.
    PeakGrowth();

    // Peak resident set since the start, less the resident set at the start, in MiB.
    double mebibytes() const;

private:
    long startKiB_ = 0;
};

}  // namespace testkit
