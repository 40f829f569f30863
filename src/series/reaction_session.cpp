#include "series/reaction_session.h"

#include <algorithm>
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
// Clear() is the reaction's start level, whatever its place in x order.
class ReactionSession::PathRecorder : public PointSeriesPort {
 public:
  void Clear() override { fresh_ = true; }
  void AddXY(double, double y) override { NoteStart(y); }
  double StartLevel() const { return fresh_ ? 0.0 : start_; }

 protected:
  void NoteStart(double y) {
    if (fresh_) {
      start_ = y;
      fresh_ = false;
    }
  }

 private:
  bool fresh_ = true;
  double start_ = 0;
};

// A path recorder that also passes the points on: to the chart's series when
// the session keeps them, and to the front end's listener when it has one.
class ReactionSession::PassingPathRecorder : public PathRecorder {
 public:
  PassingPathRecorder(PointSeries* kept, PointSeriesPort* listener)
      : kept_(kept), listener_(listener) {}
  void Clear() override {
    PathRecorder::Clear();
    if (kept_) kept_->Clear();
    if (listener_) listener_->Clear();
  }
  void AddXY(double x, double y) override {
    NoteStart(y);
    if (kept_) kept_->AddXY(x, y);
    if (listener_) listener_->AddXY(x, y);
  }

 private:
  PointSeries* kept_;
  PointSeriesPort* listener_;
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
  if (keepsAll || ports_.pathPoints) {
    path_ = std::make_unique<PassingPathRecorder>(keepsAll ? &inhibitionChart_->Series(0) : nullptr,
                                                  ports_.pathPoints);
  } else {
    path_ = std::make_unique<PathRecorder>();
  }
  if (!keepsAll) unkept_ = std::make_unique<UnkeptSeries>();
  InitialiseA1(parameters_, StartTexts(), decimalSeparator_);
}

ReactionSession::~ReactionSession() = default;

bool ReactionSession::StartReaction() {
  if (!context_) context_.emplace(Context());
  return series_.StartReaction(*context_, Recorded());
}

void ReactionSession::BeginNewSeries() { series_.BeginNewSeries(Recorded()); }

bool ReactionSession::CheckParameters(MessageReporter& reporter) {
  return inhibition::CheckParameters(parameters_, ports_.input, reporter, decimalSeparator_);
}

void ReactionSession::ContinueFrom(double level) {
  state_.CarryY = level;
  series_.ReactionNumber =
      std::max<std::int64_t>(series_.ReactionNumber, 2);  // not the first of a series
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
