import type { BootRecord } from './boot';

// The first page: it shows that the workspace was read. The page-shell work replaces it.
export function App({ boot }: { boot: BootRecord }) {
  const signedIn = boot.owner !== 'local';
  return (
    <main class="first-page" style="font-family:system-ui,sans-serif;color:#e8e9f3;padding:48px">
      <h1 style="font-weight:600;margin:0 0 8px">Mirabont</h1>
      <p style="opacity:.75;margin:0">
        {boot.version === 0 ? 'No workspace stored yet.' : `Workspace version ${boot.version}.`}{' '}
        {signedIn ? `Signed in as ${boot.email ?? boot.owner}.` : 'Signed out.'}
      </p>
    </main>
  );
}
