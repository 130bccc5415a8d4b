#pragma once
// The small interfaces the container and the contexts know by name.
//
//   IInitializable  Initialize() runs once, after the whole context has been composed and
//                   injected, in binding order. Bound initialisables are created eagerly.
//   IDisposable     Dispose() runs once when the context is torn down, in reverse binding
//                   order, before the container releases what it owns.
//   Injectable      a scene component that receives its collaborators: the scene's context
//                   calls Inject() once, after installing and before Initialize().
namespace engine::di {

class Container;

class IInitializable {
 public:
  virtual ~IInitializable() = default;
  virtual void Initialize() = 0;
};

class IDisposable {
 public:
  virtual ~IDisposable() = default;
  virtual void Dispose() = 0;
};

class Injectable {
 public:
  virtual ~Injectable() = default;
  virtual void Inject(Container& container) = 0;
};

}  // namespace engine::di
