import { describe, expect, it } from 'vitest';
import { lazyModule } from '../src/lazy-module';

describe('a module fetched on first use', () => {
  it('is fetched once however many uses wait for it, and is there afterwards', async () => {
    let fetches = 0;
    const module = lazyModule(async () => ({ n: ++fetches }));
    expect(module.loaded()).toBeNull();
    const [a, b] = await Promise.all([module.load(), module.load()]);
    expect(a).toBe(b);
    expect(await module.load()).toBe(a);
    expect(module.loaded()).toBe(a);
    expect(fetches).toBe(1);
  });

  it('is fetched again by the use after a failed fetch', async () => {
    let fetches = 0;
    const module = lazyModule(async () => {
      fetches += 1;
      if (fetches === 1) throw new Error('offline');
      return 'clips';
    });
    await expect(module.load()).rejects.toThrow('offline');
    expect(module.loaded()).toBeNull();
    expect(await module.load()).toBe('clips');
    expect(module.loaded()).toBe('clips');
    expect(fetches).toBe(2);
  });
});
