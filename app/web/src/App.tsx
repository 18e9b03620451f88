import type { BootRecord } from './boot';
import { SceneBackdrop } from './theme/scene/SceneBackdrop';

// The first page: it shows that the workspace was read, over the time-of-day scene. The
// page-shell work replaces it.
export function App({ boot }: { boot: BootRecord }) {
  const signedIn = boot.owner !== 'local';
  return (
    <main class="first-page">
      <header class="vista">
        <SceneBackdrop hour={new Date().getHours()} />
        <h1>Mirabont</h1>
        <p>
          {boot.version === 0 ? 'No workspace stored yet.' : `Workspace version ${boot.version}.`}{' '}
          {signedIn ? `Signed in as ${boot.email ?? boot.owner}.` : 'Signed out.'}
        </p>
      </header>
    </main>
  );
}
