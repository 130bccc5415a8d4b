#pragma once
// Subject<T>: a hot stream that the owner pushes values into; no replay.
//
// Guarantees, relied on by gameplay code:
//   - an observer disposed during a notification (by itself or by anyone else, from any
//     stream) receives nothing more, not even later in the same pass;
//   - an observer subscribed during a notification gets only later notifications;
//   - OnNext may be re-entered from inside an observer (the nested pass runs at once);
//   - OnNext allocates nothing: observers are kept in one vector that is walked by index,
//     and disposed entries are only swept out once no pass is running;
//   - OnCompleted gives each observer its completion callback and drops it; later OnNext
//     does nothing, and later subscribers complete at once;
//   - destroying the subject ends its subscriptions; handles to them stay safe to use;
//   - an observer that throws is reported through the error boundary
//     (engine/core/ErrorBoundary.h) and unsubscribed; the others still get the value, and the
//     caller of OnNext or OnCompleted never sees the exception.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/TypeNames.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subscription.h"

namespace engine::rx {

template <class T>
class Subject {
 public:
  using NextFn = typename Observable<T>::NextFn;
  using CompletedFn = typename Observable<T>::CompletedFn;

  Subject() : core_(std::make_shared<Core>()) {}
  ~Subject() { core_->shutdown(); }
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;

  void OnNext(const T& value) {
    // Held locally: an observer may destroy this subject during the pass.
    const std::shared_ptr<Core> core = core_;
    core->next(value);
  }
  void OnCompleted() {
    const std::shared_ptr<Core> core = core_;
    core->complete();
  }
  bool HasObservers() const { return core_->hasObservers(); }

  Subscription Subscribe(NextFn onNext, CompletedFn onCompleted = nullptr) {
    return core_->subscribe(std::move(onNext), std::move(onCompleted));
  }
  // Subscribing through the observable after the subject is gone yields a disposed handle.
  Observable<T> AsObservable() const {
    return Observable<T>([weak = std::weak_ptr<Core>(core_)](NextFn next, CompletedFn done) {
      if (const std::shared_ptr<Core> core = weak.lock())
        return core->subscribe(std::move(next), std::move(done));
      return Subscription();
    });
  }

 private:
  class Core : public std::enable_shared_from_this<Core> {
   public:
    class Node final : public detail::SubscriptionState {
     public:
      Node(std::weak_ptr<Core> core, NextFn next, CompletedFn done)
          : core_(std::move(core)), next_(std::move(next)), done_(std::move(done)) {}

     private:
      friend class Core;
      void onDispose() override {
        if (const std::shared_ptr<Core> core = core_.lock()) {
          core->nodeDisposed();
        } else {
          release();
        }
      }
      void release() {
        next_ = nullptr;
        done_ = nullptr;
      }
      std::weak_ptr<Core> core_;
      NextFn next_;
      CompletedFn done_;
    };

    Subscription subscribe(NextFn next, CompletedFn done) {
      if (completed_) {
        if (done) done();
        return {};
      }
      if (!next) next = [](const T&) {};
      if (!done) done = [] {};
      auto node = std::make_shared<Node>(this->weak_from_this(), std::move(next), std::move(done));
      nodes_.push_back(node);
      return Subscription(std::move(node));
    }

    void next(const T& value) {
      if (completed_) return;
      Pass pass(*this);
      // Observers added during the pass sit beyond `count`. Index access each time: the
      // vector may grow (and move) under us; the nodes themselves never move.
      const size_t count = nodes_.size();
      for (size_t i = 0; i < count; ++i) {
        Node& node = *nodes_[i];
        if (!node.isDisposed() &&
            !GuardCallback([&] { node.next_(value); }, [&] { return Origin(node.next_, "value"); }))
          node.dispose();
      }
    }

    void complete() {
      if (completed_) return;
      completed_ = true;
      Pass pass(*this);
      const size_t count = nodes_.size();
      for (size_t i = 0; i < count; ++i) {
        Node& node = *nodes_[i];
        if (node.isDisposed()) continue;
        node.expire();
        ++disposed_;
        GuardCallback([&] { node.done_(); }, [&] { return Origin(node.done_, "completion"); });
      }
    }

    void shutdown() {
      completed_ = true;
      for (const std::shared_ptr<Node>& node : nodes_) {
        if (node->isDisposed()) continue;
        node->expire();
        ++disposed_;
      }
      if (depth_ == 0) sweep();
    }

    bool hasObservers() const {
      return std::any_of(nodes_.begin(), nodes_.end(),
                         [](const std::shared_ptr<Node>& n) { return !n->isDisposed(); });
    }

   private:
    // What a log can say of an observer: the function its callback was written in (the
    // demangled type of the callable names it; through operators, the outermost operator).
    template <class Fn>
    static std::string Origin(const Fn& fn, const char* what) {
      return std::string("an observer's ") + what + " callback (" +
             TypeNames::Demangle(fn.target_type().name()) + ")";
    }

    // Marks a notification pass; the outermost one sweeps out disposed observers.
    struct Pass {
      explicit Pass(Core& core) : core(core) { ++core.depth_; }
      ~Pass() {
        if (--core.depth_ == 0 && core.disposed_ > 0) core.sweep();
      }
      Core& core;
    };

    void nodeDisposed() {
      ++disposed_;
      if (depth_ == 0) sweep();
    }

    // Releasing callbacks runs destructors of whatever they captured, which may dispose
    // or add observers here: count as a pass meanwhile, and repeat until nothing is left.
    void sweep() {
      ++depth_;
      while (disposed_ > 0) {
        disposed_ = 0;
        size_t live = 0;
        for (size_t i = 0; i < nodes_.size(); ++i)
          if (!nodes_[i]->isDisposed()) std::swap(nodes_[live++], nodes_[i]);
        const size_t end = nodes_.size();
        for (size_t i = live; i < end; ++i) nodes_[i]->release();
        nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(live),
                     nodes_.begin() + static_cast<std::ptrdiff_t>(end));
      }
      --depth_;
    }

    std::vector<std::shared_ptr<Node>> nodes_;
    size_t disposed_ = 0;  // disposed observers still in nodes_
    int depth_ = 0;        // notification passes running (nested OnNext)
    bool completed_ = false;
  };

  std::shared_ptr<Core> core_;
};

}  // namespace engine::rx
