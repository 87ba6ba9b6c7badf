// KAVOCalcCorrelation: the Pearson correlation coefficient of two blocks of
// n 16-bit samples, computed in double precision from the sums over the
// block; the variance of x, the covariance and the mean of y are further
// results (each out pointer may be null). A block whose variance is 0 (a
// constant block) has no defined coefficient: it answers 0, so that the
// engine's decisions never see a NaN. n not positive answers 0 with every
// further result 0.
#pragma once

#include <cstdint>

double KAVOCalcCorrelation(const int16_t* x, const int16_t* y, int32_t n, double* outVarX,
                           double* outCov, double* outMeanY);
