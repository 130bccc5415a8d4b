package railsketch.bridge;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;

/**
 * The Java half of a native interface implementation: every call on the proxy goes to the
 * native object registered under {@code handle}. Object's own methods are answered here, so
 * a proxy can sit in hash maps and log lines even after the native object is gone. A null
 * answer for a primitive result (the native object died, or had nothing to say) becomes
 * that type's zero instead of a NullPointerException in the caller.
 */
public final class NativeInvocationHandler implements InvocationHandler {
  private final long handle;
  private final String interfaceName;

  private NativeInvocationHandler(long handle, String interfaceName) {
    this.handle = handle;
    this.interfaceName = interfaceName;
  }

  /** A proxy of the named interface, loaded through the bridge's own class loader. */
  public static Object create(long handle, String interfaceName) throws ClassNotFoundException {
    ClassLoader loader = NativeInvocationHandler.class.getClassLoader();
    Class<?> type = Class.forName(interfaceName, false, loader);
    return Proxy.newProxyInstance(
        loader, new Class<?>[] {type}, new NativeInvocationHandler(handle, interfaceName));
  }

  @Override
  public Object invoke(Object proxy, Method method, Object[] args) {
    if (method.getDeclaringClass() == Object.class) {
      switch (method.getName()) {
        case "toString":
          return "NativeProxy[" + interfaceName + " #" + handle + "]";
        case "hashCode":
          return System.identityHashCode(proxy);
        case "equals":
          return args != null && args.length == 1 && proxy == args[0];
        default:
          break;
      }
    }
    Object result = invokeNative(handle, method.getName(), args == null ? new Object[0] : args);
    return coerce(result, method.getReturnType());
  }

  private static Object coerce(Object result, Class<?> type) {
    if (!type.isPrimitive() || type == void.class) {
      return type == void.class ? null : result;
    }
    if (type == boolean.class) {
      return result instanceof Boolean ? result : Boolean.FALSE;
    }
    if (type == char.class) {
      return result instanceof Character ? result : Character.valueOf((char) 0);
    }
    Number n = result instanceof Number ? (Number) result : Integer.valueOf(0);
    if (type == int.class) return n.intValue();
    if (type == long.class) return n.longValue();
    if (type == float.class) return n.floatValue();
    if (type == double.class) return n.doubleValue();
    if (type == short.class) return n.shortValue();
    return n.byteValue();
  }

  private static native Object invokeNative(long handle, String method, Object[] args);
}
