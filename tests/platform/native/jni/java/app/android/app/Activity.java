package android.app;

/**
 * The little of the platform's activity that the game's native side uses on the desktop: its
 * class loader, which on a device is the only way to the application's and the SDK's classes
 * from a thread the VM did not start with them.
 */
public class Activity {
    private final ClassLoader classLoader;

    public Activity(ClassLoader classLoader) {
        this.classLoader = classLoader;
    }

    public ClassLoader getClassLoader() {
        return classLoader;
    }
}
