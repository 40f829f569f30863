#include "series/reaction_session.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace inhibition {
namespace {

// The edits as the window creates them: each holds its start text.
class StartTexts : public ParameterInput {
 public:
  std::string Text(ParameterId id) const override { return std::string(ParameterStartText(id)); }
};

}  // namespace

// The inhibition path as a reaction adds it: its first point since the last
// Clear() is the reaction's start level, whatever its place in x order. The
// points go on to the chart's series when the session keeps them, and to
// the front end's listener when it has one.
class ReactionSession::PathRecorder : public PointSeriesPort {
 public:
  PathRecorder(PointSeries* kept, PointSeriesPort* listener) : kept_(kept), listener_(listener) {}
  void Clear() override {
    start_.reset();
    if (kept_) kept_->Clear();
    if (listener_) listener_->Clear();
  }
  void AddXY(double x, double y) override {
    if (!start_) start_ = y;
    if (kept_) kept_->AddXY(x, y);
    if (listener_) listener_->AddXY(x, y);
  }
  double StartLevel() const { return start_.value_or(0.0); }

 private:
  PointSeries* kept_;
  PointSeriesPort* listener_;
  std::optional<double> start_;
};

// A series whose points nobody reads: the reaction series keeps the points of
// the latest reaction itself.
class ReactionSession::UnkeptSeries : public PointSeriesPort {
 public:
  void Clear() override {}
  void AddXY(double, double) override {}
};

ReactionSession::ReactionSession(SessionPorts ports, std::string decimalSeparator)
    : ports_(std::move(ports)), decimalSeparator_(std::move(decimalSeparator)) {
  const bool keepsAll = ports_.keeping == PointKeeping::All;
  path_ = std::make_unique<PathRecorder>(keepsAll ? &inhibitionChart_->Series(0) : nullptr,
                                         ports_.pathPoints);
  if (!keepsAll) unkept_ = std::make_unique<UnkeptSeries>();
  InitialiseA1(parameters_, StartTexts(), decimalSeparator_);
}

ReactionSession::~ReactionSession() = default;

bool ReactionSession::StartReaction() {
  ReactionContext context = Context();
  return series_.StartReaction(context, Recorded());
}

void ReactionSession::BeginNewSeries() { series_.BeginNewSeries(Recorded()); }

bool ReactionSession::CheckParameters(MessageReporter& reporter) {
  return inhibition::CheckParameters(parameters_, ports_.input, reporter, decimalSeparator_);
}

void ReactionSession::ContinueFrom(double level) {
  state_.CarryY = level;
  series_.ReactionNumber = std::max<std::int64_t>(series_.ReactionNumber, 2);  // not the first of a series
}

double ReactionSession::StartLevel() const { return path_->StartLevel(); }

ReactionContext ReactionSession::Context() {
  return ReactionContext{
      parameters_,
      ports_.input,
      ports_.reporter,
      decimalSeparator_,
      state_,
      *draws_,
      ReactionDisplay{ports_.trace, *path_, inhibitionChart_->BottomAxis(),
                      inhibitionChart_->LeftAxis(), reactionTimeChart_->BottomAxis(),
                      reactionTimeChart_->LeftAxis(), ports_.repaintNow},
      passBudget_};
}

SeriesDisplay ReactionSession::Recorded() {
  if (unkept_) return SeriesDisplay{*unkept_, *unkept_, *unkept_};
  return SeriesDisplay{reactionTimeChart_->Series(0), inhibitionChart_->Series(1),
                       reactionTimeChart_->Series(1)};
}

}  // namespace inhibition
