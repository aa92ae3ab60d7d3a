#pragma once

// Reading the benchmarks' command-line options.

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// The whole numbers of a comma-separated list ("10,40,80"); a part that is no number reads as 0.
inline std::vector<int> IntegerList(const char* text)
{
    std::vector<int> numbers;
    std::stringstream list(text);
    std::string number;
    while (std::getline(list, number, ','))
    {
        numbers.push_back(std::atoi(number.c_str()));
    }
    return numbers;
}
