#include "avkit/comp/libKAVO/KAVOCalcCorrelation.h"

#include <cmath>

double KAVOCalcCorrelation(const int16_t* x, const int16_t* y, int32_t n, double* outVarX,
                           double* outCov, double* outMeanY) {
  if (outVarX) *outVarX = 0;
  if (outCov) *outCov = 0;
  if (outMeanY) *outMeanY = 0;
  if (n <= 0 || x == nullptr || y == nullptr) return 0;
  double sumX = 0, sumY = 0, sumXX = 0, sumYY = 0, sumXY = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double a = x[i];
    const double b = y[i];
    sumX += a;
    sumY += b;
    sumXX += a * a;
    sumYY += b * b;
    sumXY += a * b;
  }
  const double meanX = sumX / n;
  const double meanY = sumY / n;
  const double varX = sumXX / n - meanX * meanX;
  const double varY = sumYY / n - meanY * meanY;
  const double cov = sumXY / n - meanX * meanY;
  if (outVarX) *outVarX = varX;
  if (outCov) *outCov = cov;
  if (outMeanY) *outMeanY = meanY;
  const double product = varX * varY;
  if (!(product > 0)) return 0;
  return cov / std::sqrt(product);
}
