// MulDiv: the scaling every pixel computation of the API rounds with.
#include <windows.h>

WINAPI_BEGIN

// number * numerator / denominator with a 64-bit product, rounded half
// away from zero; -1 when the denominator is 0 or the result overflows.
int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    long long product = static_cast<long long>(nNumber) * nNumerator;
    long long divisor = nDenominator;
    bool negative = (product < 0) != (divisor < 0);
    unsigned long long magnitude = product < 0 ? -static_cast<unsigned long long>(product)
                                               : static_cast<unsigned long long>(product);
    unsigned long long by = divisor < 0 ? -static_cast<unsigned long long>(divisor)
                                        : static_cast<unsigned long long>(divisor);
    unsigned long long quotient = (magnitude + by / 2) / by;
    if (quotient > 0x7FFFFFFFull)
        return -1;
    return negative ? -static_cast<int>(quotient) : static_cast<int>(quotient);
}

WINAPI_END
