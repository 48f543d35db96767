// The feeding steps of a scale: coarse feeding, fine feeding with jogging, the settle
// after it with the free-fall learning, and topping a low result up by jogging. A scale
// that aims at its set point feeds to the target less its free fall and learns what is
// in flight (control/dosing_aim.h); the others keep the classic rule.
#include "control/dosing_aim.h"
#include "control/weighing_sequencer.h"
#include "core/format.h"

namespace kelmar {

namespace {

// The free fall learned after an over-weigh grows by 30 %, after an under-weigh shrinks by 30 %.
constexpr double kNakGrowth = 1.3;
constexpr double kNakShrink = 0.3;
// The top count of the card's 12-bit converter: a load cell that reads it carries at
// least as much as the converter can tell, which on a scale whose span leaves little
// room above its capacity is less than the full scale.
constexpr int kConverterTopCount = 4095;

}  // namespace

// The set points of a scale's bins are each within its capacity, but together they
// may not be: a scale that reads its full scale stops feeding, so that the hopper
// never overflows and the step ends on the check (an under-weigh alarm) instead of
// feeding without end. A converter at its top count reads no more either, whatever
// the weight it gives.
bool WeighingSequencer::atFullScale(int s) const {
    const ScaleRecord& scale = plant_.scales[s];
    return scale.FuSc > 0 && (scale_.weight(s) >= scale.FuSc || plant_.RawCount[s] >= kConverterTopCount);
}

void WeighingSequencer::coarseFeed(int s) {
    ScaleRecord& scale = plant_.scales[s];
    scale.Activity = 1;
    const double w = scale_.weight(s);
    // The classic rule also stops at the lower limit, which leaves the result near
    // the low edge of the band whenever less than the band is in flight; a scale that
    // aims at the set point stops only by its fine-feed amount and free fall.
    const bool atLower = !aimsAtSetPoint(scale) && w >= lower(s);
    if (w + scale.CurMige + scale.CurNak >= target(s) || atLower || atFullScale(s)) {
        scale_.setFeed(s, Feed::Fine);
        scale_.stamp(s);
        scale.step = Step::Fine;
        topUps_[s].fineFlow.restart();
    }
}

void WeighingSequencer::fineFeed(int s) {
    ScaleRecord& scale = plant_.scales[s];
    scale.Activity = 1;
    showRate(s);
    const bool aim = aimsAtSetPoint(scale);
    if (!aim) jog(s);
    const double w = scale_.weight(s);
    const bool atLower = !aim && w >= lower(s);
    if (aim) topUps_[s].fineFlow.add(time_.seconds, w);
    if (w + scale.CurNak >= target(s) || atLower || atFullScale(s)) {
        shutFeed(s, Step::SettleFeed);
        scale.FeedCloseKg = static_cast<float>(w);
        topUps_[s].fineRateKgS = aim ? topUps_[s].fineFlow.rateKgS() : 0;
        return;
    }
    // Aiming at the set point, fine feeding pours without jog pauses: where it ends is
    // set by the learned free fall, not by slowing the flow, and the pauses would only
    // double the time the rest of the bin takes (a steady flow also leaves a steadier
    // amount in flight than one cut at any moment of a jog). Jogs still top a low
    // result up.
    if (aim && scale_.row(s)[kFeedGateBit] == 0) {
        scale_.row(s)[kFeedGateBit] = 1;
        scale_.writeRow(s);
    }
}

void WeighingSequencer::settleFeed(int s) {
    ScaleRecord& scale = plant_.scales[s];
    scale.Activity = 1;
    showRate(s);
    if (scale_.elapsed(s) < scale.AnTm) return;

    const double w = scale_.weight(s);
    const bool aim = aimsAtSetPoint(scale);
    if (aim) {
        // What landed after the gate shut is this bin's material in flight: the free
        // fall follows it, damped and bounded, batch after batch. Kept in memory and
        // stored where the free fall is stored, at the end of work.
        float& nak = plant_.dosingSteps[kDosingRowInUse].Nak[scale.CurBinNo];
        const double binSet = plant_.planned[scale.CurBatch].SetKg[scale.CurBinNo];
        nak = static_cast<float>(learnedInFlight(scale, nak, w - scale.FeedCloseKg, binSet));
        scale.CurNak = nak;  // a top-up of this bin already uses what was learned
    } else if (scale.AutoNak == 1) {
        // Learn the free fall of this bin from how the feed ended; the learned
        // value is kept in memory and stored at the end of work.
        float& nak = plant_.dosingSteps[kDosingRowInUse].Nak[scale.CurBinNo];
        const std::string_view pattern = weightPattern(scale.Pnt);
        if (w > upper(s)) {
            nak = static_cast<float>(roundWith(static_cast<double>(nak) * kNakGrowth, pattern));
        }
        if (w < lower(s)) {
            const double shrunk = nak - static_cast<double>(nak) * kNakShrink;
            if (shrunk > 0) nak = static_cast<float>(roundWith(shrunk, pattern));
        }
    }

    const bool low = w < lower(s) || (aim && wantsTopUp(scale, w, target(s), lower(s), upper(s)));
    // A scale that reads its full scale is not topped up: the batch's bins on it hold
    // more than it can weigh, and the result is checked (and alarmed) as it stands.
    if (!(w > upper(s)) && low && !atFullScale(s)) {
        // Short of the target: top up by jogging.
        scale_.setFeed(s, Feed::Jog);
        scale_.stamp(s);
        scale.step = Step::TopUp;
        topUps_[s].jogStartKg = w;
        return;
    }
    shutFeed(s, Step::FinalCheck);
}

void WeighingSequencer::topUp(int s) {
    ScaleRecord& scale = plant_.scales[s];
    scale.Activity = 1;
    showRate(s);
    if (atFullScale(s)) {
        shutFeed(s, Step::FinalCheck);
        return;
    }
    if (aimsAtSetPoint(scale)) {
        topUpToTarget(s);
        return;
    }
    jog(s);
    if (scale_.weight(s) + scale.CurNak >= target(s)) shutFeed(s, Step::FinalCheck);
}

// Topping up towards the set point: a jog ends after its on time or as soon as what
// it has let out will bring the weight to the target. A jog shorter than the fall has
// in flight only what it let out so far (the fine flow measured while the bin poured,
// times the time open), not the free fall of a steady flow: taking the free fall would
// shut every jog of a small shortfall after one scan and make many tiny jogs, each
// waiting its off time. The next jog opens only once the last has landed (its off time,
// and the weight has risen by about what it let out, or the settle time), and the
// top-up ends as soon as the settled weight is within half a division of the target.
void WeighingSequencer::topUpToTarget(int s) {
    ScaleRecord& scale = plant_.scales[s];
    TopUpState& topUp = topUps_[s];
    BitRow& bits = scale_.row(s);
    const double w = scale_.weight(s);
    const double sinceStamp = scale_.elapsed(s);
    if (bits[kFeedGateBit] == 1) {
        const double inFlight = jogInFlightKg(topUp.fineRateKgS, sinceStamp, scale.CurNak);
        if (sinceStamp >= scale.CurJOn || w + inFlight >= target(s)) {
            topUp.jogReleasedKg = topUp.fineRateKgS * sinceStamp;
            bits[kFeedGateBit] = 0;
            scale_.writeRow(s);
            scale_.stamp(s);
        }
        return;
    }
    if (!jogLanded(topUp, w, sinceStamp, scale.CurJOff, scale.AnTm, divisionKg(scale))) return;
    if (w >= target(s) - divisionKg(scale) / 2) {
        shutFeed(s, Step::FinalCheck);
        return;
    }
    topUp.jogStartKg = w;
    bits[kFeedGateBit] = 1;
    scale_.writeRow(s);
    scale_.stamp(s);
}

// Every feed of the scale shut (fine, coarse, feed gate), the row written, the step
// stamped and the sequence moved on to `next`.
void WeighingSequencer::shutFeed(int s, Step next) {
    scale_.setFeed(s, Feed::Off);
    scale_.stamp(s);
    plant_.scales[s].step = next;
}

void WeighingSequencer::jog(int s) {
    ScaleRecord& scale = plant_.scales[s];
    BitRow& bits = scale_.row(s);
    const double sinceStamp = scale_.elapsed(s);
    if (bits[kFeedGateBit] == 1 && sinceStamp >= scale.CurJOn) {
        bits[kFeedGateBit] = 0;
        scale_.writeRow(s);
        scale_.stamp(s);
    } else if (bits[kFeedGateBit] == 0 && sinceStamp >= scale.CurJOff) {
        bits[kFeedGateBit] = 1;
        scale_.writeRow(s);
        scale_.stamp(s);
    }
}

}  // namespace kelmar
