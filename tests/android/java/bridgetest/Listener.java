package bridgetest;

/** An interface native code implements, like an SDK's callback listener. */
public interface Listener {
  void onEvent(String name, int value);

  int compute(int a, int b);

  String label();

  boolean ready();

  double scale(double v);

  Object pass(Object o);
}
