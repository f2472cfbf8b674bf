// The rounded step of axis grids and stage scales.
#pragma once

// |span / count| rounded down to 1, 2 or 5 times a power of ten: the largest power of ten r
// not above it, answered as 5r or 2r when that is still strictly below it. Answers 0 when
// |span / count| is 0 or not finite (a count of 0, a non-finite span).
double NiceStep(double span, int count);
