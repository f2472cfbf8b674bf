// Twelve gaugings used by the tests of the fits, with values cross-checked against an
// independent least-squares implementation (statsmodels OLS).
#pragma once

#include <vector>

namespace testenv::gaugings {

inline const std::vector<double> kVelocityX = {0.21, 0.35, 0.48, 0.52, 0.66, 0.71,
                                               0.83, 0.95, 1.02, 1.10, 1.24, 1.31};
inline const std::vector<double> kStage = {1.20, 1.35, 1.41, 1.62, 1.55, 1.80,
                                           1.92, 2.05, 1.98, 2.30, 2.41, 2.52};
inline const std::vector<double> kMeanVelocity = {0.25, 0.37, 0.50, 0.58, 0.66, 0.77,
                                                  0.86, 0.99, 1.01, 1.16, 1.27, 1.36};

// Vm = p0 + p1 Vi.
inline const std::vector<double> kLinearParameters = {0.02903689471508114, 1.0054965099593847};
inline const std::vector<double> kLinearStdErrors = {0.01755664180449978, 0.02061614976477942};
inline constexpr double kLinearMse = 0.0005825259624972619;
inline constexpr double kLinearR2 = 0.9958136833453305;
inline constexpr double kLinearAdjustedR2 = 0.9953950516798635;
inline const std::vector<double> kLeverage = {
    0.3217768806089939,  0.21928885862295405, 0.14973125471216286, 0.13329036651506676,
    0.09413381326458642, 0.08708076951139432, 0.08503781890702142, 0.10400807451905535,
    0.1247780723301797,  0.15727071527591996, 0.23660529707906697, 0.2869980786535982};
inline const std::vector<double> kLinearCooksDistance = {
    0.05776962073536144, 0.03709923799113896, 0.02423175446328006, 0.12030147243562538,
    0.10505741946548136, 0.06567295679974756, 0.00112933750254399, 0.00366566137230241,
    0.2786569432006849,  0.1180092288073384,  0.01193640910485146, 0.0917821352540403};
// Kendall's tau of each linear residual against the next (scipy.stats.kendalltau).
inline constexpr double kLinearResidualTau = -0.45454545454545453;
// 0.5 x erfc(|z2| / sqrt 2) for those pairs, z2 = (S + 1) / sqrt(V), S = -25, V = 165.
inline constexpr double kLinearProbabilityOfTau = 0.030853346118446062;

// Vm = p0 + Vi (p1 + p2 h).
inline const std::vector<double> kStageParameters = {0.07005656585772607, 0.8150112494578177,
                                                     0.06840241425590277};
inline const std::vector<double> kStageStdErrors = {0.0291489442010494, 0.1143396308864507,
                                                    0.04049189384621456};
inline constexpr double kStageMse = 0.0004914300936081602;
inline constexpr double kStageR2 = 0.9968215085573313;
inline constexpr double kStageAdjustedR2 = 0.9961151771256271;
// Cook's distance with the index-velocity leverage above, not the model's hat matrix.
inline const std::vector<double> kStageCooksDistance = {
    0.03385037061504212, 0.0758558637652586,  0.00802201818248498, 0.09786494661665035,
    0.02504165227658019, 0.08128906811743881, 0.00138163361174169, 0.01366288063547455,
    0.09624140904934479, 0.06234427769796973, 0.06266036496359281, 0.00477525700683139};
inline constexpr double kStageResidualTau = -0.34545454545454546;
// S = -19, V = 165.
inline constexpr double kStageProbabilityOfTau = 0.08056248312968568;

// The linear model's 80 % prediction band at Vi = 0, 0.5 and 1.5: fitted, lower, upper.
inline const std::vector<std::vector<double>> kLinearBand = {
    {0.02903689471508114, -0.011916790618096133, 0.06999058004825842},
    {0.5317851496947734, 0.49640543146579835, 0.5671648679237484},
    {1.537281659654158, 1.4972669354036827, 1.5772963839046334}};

}  // namespace testenv::gaugings
