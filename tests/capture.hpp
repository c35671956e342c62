// Runs a program's logic with its standard output and standard error captured
// in strings, for the unit tests and the fuzz targets.
#pragma once

#include <string>
#include <utility>

#include "output.hpp"

namespace spine::testing {

struct Captured {
    int status = 0;
    std::string out, err;
};

// fn(Output& out, Output& err) -> exit status. The writers are flushed before
// the result is returned.
template <class Fn>
Captured capture(Fn&& fn) {
    Captured r;
    {
        Output out(&r.out), err(&r.err);
        r.status = std::forward<Fn>(fn)(out, err);
    }
    return r;
}

}  // namespace spine::testing
